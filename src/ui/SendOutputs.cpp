// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SendOutputs.h"

#include "core/OutputModel.h"
#include "link/BoardLink.h"
#include "link/GuardedOutput.h"
#include "ui/HandlerGuard.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <exception>

WindowOutput::WindowOutput(OutputModel& outputs, BoardLink& link, QObject* parent)
    : QObject(parent), outputs_(outputs), link_(link), guarded_(new GuardedOutput(this)) {
    // The window does not await each answer before the next frame, but a frame held for the
    // dead time goes out only once the board has answered the one before: its gap is counted
    // from that answer, which a slow adapter may delay.
    guarded_->setLine({[] { return true; }, [this](OutputValue value) { writeFrame(value); },
                       [this] { return link_.pendingAnswers() > 0; }, BoardLink::UsualAnswerTime});
    connect(&link_, &BoardLink::answered, this, [this] {
        if (link_.pendingAnswers() > 0)
            return; // an earlier frame's answer
        guarded_->frameAnswered();
        guarded_->pump();
    });
    // No answer, no second frame: said as a missing answer always is, once the guard's loop is
    // out of the way (its box runs an event loop of its own).
    connect(guarded_, &GuardedOutput::heldFrameUnanswered, this,
            [this] { QTimer::singleShot(0, this, [this] { link_.giveUpAnswers(); }); });
    connect(guarded_, &GuardedOutput::turnedOff, this,
            [this](OutputValue, const QString& text) { emit turnedOff(text); });
}

void WindowOutput::setProfile(const BoardProfile& profile) {
    guarded_->setProfile(profile);
}

void WindowOutput::writeFrame(OutputValue value) {
    try {
        outputs_.setEffectiveValue(value);
        link_.write(value);
        outputs_.noteWritten(value);
    } catch (...) {
        if (sending_)
            throw;
        // A frame of the guard's own timer: said once the guard's loop is out of the way.
        QTimer::singleShot(0, this, [error = std::current_exception()] {
            runGuarded([&] { std::rethrow_exception(error); });
        });
    }
}

template <typename Send> void WindowOutput::now(Send send) {
    const QScopedValueRollback sending(sending_, true);
    send();
}

QString WindowOutput::send(OutputValue value, OutputGuard::Command kind) {
    // Without a profile, the frame goes out as it always has, the guard left out.
    if (!guarded_->active()) {
        commanded_ = value;
        now([&] { writeFrame(value); });
        return {};
    }
    const FramePlan plan = guarded_->plan(value, kind);
    if (plan.refused())
        return plan.refusal;
    commanded_ = plan.frames.empty() ? value : plan.frames.back().value;
    now([&] { guarded_->follow(plan); });
    return {};
}

// Without a profile there is neither value: nothing goes out.
void WindowOutput::sendStart() {
    now([this] { guarded_->sendStart(); });
}

void WindowOutput::sendSafe() {
    now([this] { guarded_->sendSafe(); });
}

std::optional<std::chrono::nanoseconds> WindowOutput::plannedHold() const {
    return guarded_->plannedHold();
}

void WindowOutput::forgetBoard() {
    guarded_->forgetBoard();
}
