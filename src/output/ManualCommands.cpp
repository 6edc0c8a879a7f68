#include "app/TForm1.h"

// Filled in with the subsystem's behaviour.
void TForm1::RefreshNewValue() {}
void TForm1::Button0Click(QObject* /*Sender*/) {}
void TForm1::Button_1Click(QObject* /*Sender*/) {}
void TForm1::ButtontoggleClick(QObject* /*Sender*/) {}
void TForm1::Button1toggleClick(QObject* /*Sender*/) {}
void TForm1::Button2toggleClick(QObject* /*Sender*/) {}
void TForm1::Button3toggleClick(QObject* /*Sender*/) {}
void TForm1::Button4toggleClick(QObject* /*Sender*/) {}
void TForm1::Button5toggleClick(QObject* /*Sender*/) {}
void TForm1::Button6toggleClick(QObject* /*Sender*/) {}
void TForm1::Button7toggleClick(QObject* /*Sender*/) {}
void TForm1::Button8toggleClick(QObject* /*Sender*/) {}
void TForm1::Button9toggleClick(QObject* /*Sender*/) {}
void TForm1::Button10toggleClick(QObject* /*Sender*/) {}
void TForm1::RadioGroupOptionClick(QObject* /*Sender*/) {}
void TForm1::ButtonValidationClick(QObject* /*Sender*/) {}
