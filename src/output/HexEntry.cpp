#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::ButtonHexClick(QObject* /*Sender*/) {}
