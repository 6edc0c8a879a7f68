// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/FileSettings.h"

#include "core/LocalText.h"
#include "link/SystemErrorText.h"

#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// errno of the first refusal, 0 when the file opens for reading and is a regular file.
int regularFileError(const QString& path) {
    const int fd = ::open(toLocalBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error;
}

// errno of the first refusal, 0 when the folder can be listed.
int folderError(const QString& path) {
    DIR* folder = ::opendir(toLocalBytes(path).constData());
    if (!folder)
        return errno;
    ::closedir(folder);
    return 0;
}

// A record written among the sequences would stand for a sequence, or take a sequence's name:
// the two folders are kept apart, whatever names lead to them.
std::optional<QString> foldersOverlap(const QString& records, const QString& sequences) {
    if (records.isEmpty() || sequences.isEmpty())
        return std::nullopt;
    const QString recordsPath = QFileInfo(records).canonicalFilePath();
    const QString sequencesPath = QFileInfo(sequences).canonicalFilePath();
    const auto within = [](const QString& inner, const QString& outer) {
        return inner == outer || inner.startsWith(outer + u'/') || outer == u"/";
    };
    if (!within(recordsPath, sequencesPath) && !within(sequencesPath, recordsPath))
        return std::nullopt;
    return QStringLiteral("--records « %1 » et --sequences « %2 » se recouvrent : un relevé "
                          "pourrait prendre la place d'une séquence ; donnez deux dossiers "
                          "séparés")
        .arg(records, sequences);
}

// A secret other users can read is no longer a secret: refused, as ssh refuses such a key,
// before it is sent anywhere.
std::optional<QString> secretFileRefusal(const QString& option, const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    if (const int error = regularFileError(path))
        return QStringLiteral("%1 « %2 » : %3").arg(option, path, systemErrorText(error));
    struct stat info {};
    if (::stat(toLocalBytes(path).constData(), &info) != 0 || (info.st_mode & 0077) == 0)
        return std::nullopt;
    return QStringLiteral("%1 « %2 » : d'autres utilisateurs peuvent le lire (droits %3) ; "
                          "faites « chmod 600 %2 »")
        .arg(option, path, QString::number(info.st_mode & 0777, 8).rightJustified(4, u'0'));
}

} // namespace

std::optional<QString> missingSettingFile(const BridgeOptions& options) {
    if (!options.sequencesDir.isEmpty()) {
        if (const int error = folderError(options.sequencesDir))
            return QStringLiteral("--sequences « %1 » : %2")
                .arg(options.sequencesDir, error == ENOTDIR ? QStringLiteral("n'est pas un dossier")
                                                            : systemErrorText(error));
    }
    // A play asked to record must not find out at its first step that the folder takes nothing.
    if (!options.recordsDir.isEmpty()) {
        int error = folderError(options.recordsDir);
        if (error == 0 && ::access(toLocalBytes(options.recordsDir).constData(), W_OK | X_OK) != 0)
            error = errno;
        if (error != 0)
            return QStringLiteral("--records « %1 » : %2")
                .arg(options.recordsDir, error == ENOTDIR ? QStringLiteral("n'est pas un dossier")
                                                          : systemErrorText(error));
    }
    if (const auto overlap = foldersOverlap(options.recordsDir, options.sequencesDir))
        return *overlap;
    if (!options.tlsCaFile.isEmpty()) {
        if (const int error = regularFileError(options.tlsCaFile))
            return QStringLiteral("--tls-ca « %1 » : %2")
                .arg(options.tlsCaFile, error == EISDIR
                                            ? QStringLiteral("est un dossier, pas un certificat")
                                            : systemErrorText(error));
    }
    if (options.tlsCertFile.isEmpty() != options.tlsKeyFile.isEmpty())
        return QStringLiteral("--tls-cert et --tls-key vont ensemble : le certificat du client et "
                              "sa clé");
    if (!options.tlsCertFile.isEmpty() && options.tlsCaFile.isEmpty())
        return QStringLiteral("--tls-cert demande aussi --tls-ca, le certificat de l'autorité du "
                              "broker");
    if (!options.tlsCertFile.isEmpty()) {
        if (const int error = regularFileError(options.tlsCertFile))
            return QStringLiteral("--tls-cert « %1 » : %2")
                .arg(options.tlsCertFile, error == EISDIR
                                              ? QStringLiteral("est un dossier, pas un certificat")
                                              : systemErrorText(error));
    }
    for (const auto& [option, path] :
         {std::pair{QStringLiteral("--password-file"), options.passwordFile},
          std::pair{QStringLiteral("--tls-key"), options.tlsKeyFile}}) {
        if (const auto refusal = secretFileRefusal(option, path))
            return refusal;
    }
    return std::nullopt;
}
