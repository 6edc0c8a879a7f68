#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::Button1Click(QObject* /*Sender*/) {}
void TForm1::Button2Click(QObject* /*Sender*/) {}
void TForm1::Button9Click(QObject* /*Sender*/) {}
void TForm1::ComPort1Lost(const QString& /*reason*/) {}
