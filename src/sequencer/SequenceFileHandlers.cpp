#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::ButtonOuvrirClick(QObject* /*Sender*/) {}
void TForm1::ButtonEnregistrerClick(QObject* /*Sender*/) {}
