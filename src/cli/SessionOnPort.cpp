// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/SessionOnPort.h"

#include "cli/FileVerdictText.h"
#include "cli/SequenceInput.h"
#include "core/LastBoardValue.h"
#include "link/DevicePath.h"

SessionOnPort::SessionOnPort(const Plan& plan, BoardRun& run) : plan_(plan), run_(run) {
    connect(&run_.session(), &BoardSession::frameEnded, this, &SessionOnPort::onFrameEnded);
    connect(&run_.session(), &BoardSession::portLost, this, [this] {
        emit portLost();
        if (settled_)
            std::exchange(settled_, {})();
    });
}

void SessionOnPort::onFrameEnded(const BoardSession::Result& result) {
    if (sent_ && result.id == awaited_)
        std::exchange(sent_, {})(result);
    if (settled_ && run_.session().isIdle())
        std::exchange(settled_, {})();
}

// The value confirmed in this session, else the one the board last confirmed to any program
// (kept in the runtime folder), as `send --on` takes it.
std::optional<OutputValue> SessionOnPort::switchBase() {
    if (const auto confirmed = run_.session().confirmed())
        return confirmed;
    const auto kept = loadLastBoardValue(devicePath(plan_.line.port));
    if (kept)
        run_.session().boardHolds(*kept);
    return kept;
}

QString SessionOnPort::unknownBaseText() const {
    return QStringLiteral("« on » et « off » partent de la valeur que la carte a confirmée en "
                          "dernier, et celle de %1 n'est pas connue : envoyez d'abord une valeur "
                          "entière, par exemple « send 000 »")
        .arg(plan_.line.port);
}

void SessionOnPort::send(const BoardSession::Frame& frame, Sent done) {
    sent_ = std::move(done);
    awaited_ = run_.session().nextId();
    run_.session().send(frame);
}

void SessionOnPort::whenSettled(std::function<void()> then) {
    if (run_.session().isIdle() || !run_.portOpen()) {
        then();
        return;
    }
    settled_ = std::move(then);
}

SessionHost::File SessionOnPort::readSequence(const QString& path) {
    const SequenceInput input = ::readSequence(path);
    File file{input.result.steps, displayName(path), {}};
    if (input.result.verdict != SequenceFile::Verdict::Valid)
        file.refusal = refusalText(input);
    return file;
}

void SessionOnPort::play(SequencePlay::Request request, Ended done) {
    // The session's final value comes at its own end, not the play's.
    // The one before, if any, ended long ago: it goes now, outside its own signal.
    player_ = std::make_unique<SequencePlay>(run_.session());
    connect(player_.get(), &SequencePlay::ended, this, std::move(done));
    player_->start(std::move(request));
}

void SessionOnPort::stopOwnPlay(const QString& signalName, bool withFinal) {
    if (player_ && player_->isPlaying())
        player_->stop(signalName, withFinal);
}
