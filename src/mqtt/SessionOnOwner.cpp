// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/SessionOnOwner.h"

#include "core/SequenceRefusalText.h"
#include "session/SessionReplies.h"

#include <QFileInfo>

SessionOnOwner::SessionOnOwner(BoardOwner& owner, const PeerCredentials& peer, QObject* parent)
    : SessionHost(parent), owner_(owner), peer_(peer), name_(visibleText(peerName(peer))) {
    connect(&owner_.driver(), &BoardDriver::frameEnded, this,
            [this](const BoardSession::Result& result) {
                if (sent_ && result.id == awaited_)
                    std::exchange(sent_, {})(result);
            });
    connect(&owner_.driver().play(), &SequencePlay::ended, this,
            [this](const SequencePlay::Ending& ending) {
                if (ended_)
                    std::exchange(ended_, {})(ending);
            });
}

QString SessionOnOwner::unknownBaseText() const {
    return QStringLiteral("les sorties de la carte ne sont pas encore connues : envoyez d'abord "
                          "une valeur entière (send)");
}

QString SessionOnOwner::sendRefusal() const {
    const QString who = owner_.player();
    return who.isEmpty()
               ? QString()
               : QStringLiteral("une séquence joue (lancée par %1) : arrêtez-la d'abord (stop)")
                     .arg(who);
}

void SessionOnOwner::send(const BoardSession::Frame& frame, Sent done) {
    // Refused here, so that the daemon's other doors do not report a refusal that is this
    // client's alone.
    if (const QString refusal = owner_.driver().refusalOf(frame.value, frame.command);
        !refusal.isEmpty()) {
        BoardSession::Result result;
        result.frame = frame;
        result.outcome = BoardSession::Outcome::Refused;
        result.fault = BoardFault{BoardFault::Kind::Refused, refusal};
        done(result);
        return;
    }
    sent_ = std::move(done);
    awaited_ = owner_.driver().nextFrameId();
    owner_.driver().submit(frame.value, frame.command);
}

SessionHost::File SessionOnOwner::readSequence(const QString& path) {
    File file{{}, path, {}};
    // The daemon's folder is none of the client's business: ondavel-cli sends absolute paths.
    if (!QFileInfo(path).isAbsolute()) {
        file.refusal = QStringLiteral("un chemin absolu est attendu (le fichier est lu par le "
                                      "démon)");
        return file;
    }
    if (!peerMayRead(peer_, path)) {
        file.refusal = QStringLiteral("fichier illisible pour l'utilisateur du client");
        return file;
    }
    CheckedSequence checked = readCheckedSequence(path);
    file.steps = std::move(checked.result.steps);
    file.refusal = checked.refusal;
    lastFile_ = QFileInfo(path).fileName();
    return file;
}

void SessionOnOwner::play(SequencePlay::Request request, Ended done) {
    // The board is left on the daemon's usual end value when the play ends, or when the client
    // goes away during it.
    request.finalValue = owner_.driver().finalValue(std::nullopt);
    ended_ = std::move(done);
    owner_.startPlay(std::move(request), lastFile_, name_);
}

void SessionOnOwner::stopOwnPlay(const QString& signalName, bool withFinal) {
    if (ended_ && owner_.driver().play().isStepping())
        owner_.driver().play().stop(signalName, withFinal);
}
