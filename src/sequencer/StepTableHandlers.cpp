#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::ButtonChoix0Click(QObject* /*Sender*/) {}
void TForm1::ButtonChoix1Click(QObject* /*Sender*/) {}
void TForm1::StringGrid1SelectCell(QObject* /*Sender*/, int /*ACol*/, int /*ARow*/,
                                   bool& /*CanSelect*/) {}
void TForm1::ButtonNouveauPasClick(QObject* /*Sender*/) {}
void TForm1::ButtonSupprimerpasClick(QObject* /*Sender*/) {}
