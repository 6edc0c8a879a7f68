// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SendOutputs.h"

#include "core/OutputModel.h"
#include "link/BoardLink.h"
#include "link/GuardedOutput.h"
#include "ui/HandlerGuard.h"

#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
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
    // The new rules start from what the board holds rather than from outputs in an unknown
    // state: an output with a maximum on-time that is on already goes off at its maximum from
    // now.
    if (const auto board = onSince_.value()) {
        guarded_->frameSentElsewhere(*board);
        guarded_->pump();
    }
}

std::vector<ProfileBreach> WindowOutput::breachesUnder(const BoardProfile& profile) const {
    const auto board = onSince_.value();
    if (!board)
        return {};
    return profileBreaches(profile, *board, onSince_.onFor(std::chrono::steady_clock::now()));
}

void WindowOutput::writeFrame(OutputValue value) {
    try {
        outputs_.showFrame(value);
        noteFrame(value);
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

// Every command is the guard's plan, a profile or not: without one, the plan is the value alone,
// at once.
QString WindowOutput::send(OutputValue value, OutputGuard::Command kind) {
    const FramePlan plan = guarded_->plan(value, kind);
    if (plan.refused())
        return plan.refusal;
    commanded_ = plan.frames.empty() ? value : plan.frames.back().value;
    try {
        now([&] { guarded_->follow(plan); });
    } catch (...) {
        // The handler says the failed write; the command is given up, not written again by the
        // next answer's pump.
        guarded_->dropPlan();
        throw;
    }
    return {};
}

// Without a profile there is neither value: nothing goes out.
void WindowOutput::sendStart() {
    now([this] { guarded_->sendStart(); });
}

void WindowOutput::sendSafe() {
    now([this] { guarded_->sendSafe(); });
}

void WindowOutput::noteFrame(OutputValue value) {
    lastFrameAt_ = std::chrono::steady_clock::now();
    onSince_.frameSent(value, lastFrameAt_);
}

bool WindowOutput::sendEnd() {
    if (!guarded_->active())
        return false;
    if (guarded_->profile().safeValue) {
        sendSafe();
        return true;
    }
    const OutputValue limited = guarded_->limitedChannels();
    const OutputValue mayBeOn = commanded_ | onSince_.value().value_or(0);
    if (!(mayBeOn & limited))
        return false;
    send(OutputValue(commanded_ & ~limited));
    return true;
}

void WindowOutput::awaitAnswers() {
    const auto settled = [this] {
        return !link_.isConnected() || (!guarded_->following() && link_.pendingAnswers() <= 0);
    };
    // From the last frame, or from when the next frame of the command was due: one that cannot
    // go out (its writer busy below this wait) is not waited for either.
    const auto late = [this] {
        auto from = lastFrameAt_;
        if (guarded_->following()) {
            if (const auto next = guarded_->guard().nextFrame())
                from = std::max(from, next->at);
        }
        return std::chrono::steady_clock::now() - from > AnswerWait;
    };
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    connect(&look, &QTimer::timeout, &loop, [&] {
        if (settled() || late())
            loop.quit();
    });
    look.start(1);
    if (!settled())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

std::optional<std::chrono::nanoseconds> WindowOutput::plannedHold() const {
    return guarded_->plannedHold();
}

void WindowOutput::forgetBoard() {
    guarded_->forgetBoard();
    outputs_.forgetBoard();
    onSince_.forget();
}
