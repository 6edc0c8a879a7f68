#include "cli/BoardSession.h"

#include "core/AppError.h"

BoardSession::BoardSession(CliBoardLink& link, EventWait& wait) : link_(link), wait_(wait) {
    connect(&link_, &CliBoardLink::answered, this, [this] { answered_ = true; });
    connect(&link_, &CliBoardLink::wrongAnswer, this, [this](const QByteArray& bytes) {
        wrong_ = true;
        received_ = bytes;
    });
    connect(&link_, &CliBoardLink::portLost, this, [this](const QString& reason) {
        lost_ = true;
        lossReason_ = reason;
    });
    connect(&link_, &CliBoardLink::receiveFailed, this, [this](const QString& reason) {
        lost_ = true;
        lossReason_ = reason;
    });
}

BoardSession::Outcome BoardSession::exchange(OutputValue value,
                                             EventWait::Clock::time_point answerDeadline) {
    answered_ = false;
    wrong_ = false;
    try {
        link_.write(value);
    } catch (const AppError& error) {
        lost_ = true;
        if (lossReason_.isEmpty())
            lossReason_ = error.message();
        return Outcome::PortLost;
    }
    wait_.until(answerDeadline, [this] { return answered_ || wrong_ || lost_; });
    if (wrong_)
        return Outcome::WrongAnswer;
    if (answered_)
        return Outcome::Answered;
    if (lost_)
        return Outcome::PortLost;
    return Outcome::NoAnswer;
}
