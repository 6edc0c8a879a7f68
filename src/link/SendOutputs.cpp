#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::SendOutputs() {}
void TForm1::ComPort1RxChar(QObject* /*Sender*/, int /*Count*/) {}
