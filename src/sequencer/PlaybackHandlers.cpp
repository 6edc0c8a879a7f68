#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::ButtonLectureClick(QObject* /*Sender*/) {}
void TForm1::Timer1Timer(QObject* /*Sender*/) {}
void TForm1::ButtonpasapasClick(QObject* /*Sender*/) {}
void TForm1::ButtonStopClick(QObject* /*Sender*/) {}
void TForm1::ButtonValidationDureeClick(QObject* /*Sender*/) {}
