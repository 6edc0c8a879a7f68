#include "link/ComPort.h"

#include "app/AppError.h"

ComPort::ComPort(QObject* parent) : QObject(parent) {}
ComPort::~ComPort() = default;

bool ComPort::Connected() const { return false; }

void ComPort::setConnected(bool) { throw AppError(QStringLiteral("not implemented yet")); }

qint64 ComPort::Write(const char*, qint64) { throw AppError(QStringLiteral("not implemented yet")); }

qint64 ComPort::Read(char*, qint64) { throw AppError(QStringLiteral("not implemented yet")); }

void ComPort::ShowSetupDialog(QWidget*) {}
