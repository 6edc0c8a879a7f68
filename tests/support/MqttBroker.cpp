// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MqttBroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs a private mosquitto process for a test and prepares the files it reads in a temporary
// folder. The constructor picks a port and writes a configuration open to anonymous clients;
// asking for a password or for TLS replaces that configuration whole, so the last such call
// decides what the next start uses. Starting launches the process and tries connections until one
// is accepted. The port is chosen once and kept, which lets a killed broker come back at the same
// address. The tools mosquitto, mosquitto_passwd and openssl are run by name, so they must be on
// the PATH.
bool acceptsConnection(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If socket() failed, fd is -1 and connect fails as well, so the answer is false.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// openssl, its progress dots kept out of the test's log; true when it succeeded.
bool openssl(const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("openssl"), arguments);
    // The exit code means something only after a normal exit, hence the order. A program that
    // cannot be started also ends up as false here.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A self-signed authority, `name`.pem and `name`.key in `folder`, valid long past any test run.
bool makeAuthority(const QString& folder, const QString& name) {
    const QString base = folder + u'/' + name;
    // -nodes leaves the key unencrypted, so neither openssl nor the broker asks for a passphrase.
    return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "36500", "-subj",
                    "/CN=" + name, "-keyout", base + ".key", "-out", base + ".pem"});
}

} // namespace

QString MqttBroker::otherAuthority(const QString& folder) {
    // The name differs from the broker's own "ca", so its files are not overwritten even in the
    // same folder.
    return makeAuthority(folder, QStringLiteral("autre-ca"))
               ? folder + QStringLiteral("/autre-ca.pem")
               : QString();
}

// The configuration is written last: if an earlier step fails, the previous one stays in force.
bool MqttBroker::requireTls(const QString& serverName) {
    const QString folder = dir_.path();
    const auto path = [&](const char* name) { return dir_.filePath(QLatin1String(name)); };
    QFile extensions(path("server.ext"));
    // For "localhost" the file holds "subjectAltName=DNS:localhost". Clients check the host name
    // against this extension, which is handed to the signing step through -extfile.
    if (!makeAuthority(folder, QStringLiteral("ca")) || !extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=DNS:" + serverName.toUtf8() + "\n") < 0)
        return false;
    // Closing flushes the buffered text, which the openssl process must find on disk.
    extensions.close();
    if (!openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + serverName, "-keyout",
                  path("server.key"), "-out", path("server.csr")}) ||
        !openssl({"x509", "-req", "-days", "36500", "-in", path("server.csr"), "-CA", caFile(),
                  "-CAkey", path("ca.key"), "-CAcreateserial", "-extfile", path("server.ext"),
                  "-out", path("server.pem")}))
        return false;
    writeConfig("allow_anonymous true\ncafile " + caFile().toUtf8() + "\ncertfile " +
                path("server.pem").toUtf8() + "\nkeyfile " + path("server.key").toUtf8() + "\n");
    return true;
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back. The
// socket never listens and is closed so that another process can take the port; 0 is returned on
// failure.
int MqttBroker::freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

MqttBroker::MqttBroker() {
    // Must come before writeConfig, which puts the port in the listener line.
    port_ = freePort();
    writeConfig("allow_anonymous true\n");
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

void MqttBroker::writeConfig(const QByteArray& more) {
    // Null when the user id has no passwd entry; "root" is then written instead.
    const passwd* self = ::getpwuid(::getuid());
    QFile config(dir_.filePath(QStringLiteral("mosquitto.conf")));
    // WriteOnly truncates, so settings from an earlier call do not linger.
    if (config.open(QIODevice::WriteOnly)) {
        config.write(QStringLiteral("listener %1 127.0.0.1\n"
                                    "persistence false\n"
                                    "max_queued_messages 10000\n")
                         .arg(port_)
                         .toUtf8() +
                     // Started by root, Mosquitto would drop to its own user, who may not read
                     // the test's files.
                     "user " + QByteArray(self ? self->pw_name : "root") + "\n" + more);
    }
}

bool MqttBroker::requirePassword(const QString& user, const QString& password,
                                 const QByteArray& acl) {
    const QString passwords = dir_.filePath(QStringLiteral("passwords"));
    const QString rules = dir_.filePath(QStringLiteral("acl"));
    QFile aclFile(rules);
    // The "user" line comes first because the topic lines after it apply to that user.
    if (!aclFile.open(QIODevice::WriteOnly) ||
        aclFile.write("user " + user.toUtf8() + "\n" + acl) < 0)
        return false;
    aclFile.close();
    // -c creates the file afresh and -b takes the password from the arguments, so nothing is
    // prompted for. A tool that cannot be run gives a negative result, also a failure.
    if (QProcess::execute(
            QStringLiteral("mosquitto_passwd"),
            {QStringLiteral("-c"), QStringLiteral("-b"), passwords, user, password}) != 0)
        return false;
    QFile::setPermissions(passwords, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(rules, QFile::ReadOwner | QFile::WriteOwner);
    writeConfig("allow_anonymous false\npassword_file " + passwords.toUtf8() + "\nacl_file " +
                rules.toUtf8() + "\n");
    return true;
}

MqttBroker::~MqttBroker() {
    kill();
}

bool MqttBroker::start() {
    process_.start(QStringLiteral("mosquitto"),
                   {QStringLiteral("-c"), dir_.filePath(QStringLiteral("mosquitto.conf"))});
    if (!process_.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(5000);
    // Stops early if the broker exits, for instance over a rejected configuration.
    while (!deadline.hasExpired() && isRunning()) {
        if (acceptsConnection(port_))
            return true;
        // qWait handles events, which lets process_ notice that the broker has ended.
        QTest::qWait(20);
    }
    qWarning("mosquitto: %s", process_.readAll().constData());
    return false;
}

void MqttBroker::kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    // Waits until the process is gone, so that start() can be called again.
    process_.waitForFinished(5000);
}
