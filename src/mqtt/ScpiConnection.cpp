// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiConnection.h"

#include "mqtt/ScpiBoard.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Requests read ahead while a frame is awaited: a few lines' worth.
constexpr std::size_t MaxPending = 256;
// Answers the client has not read yet, after which its requests wait.
constexpr qsizetype MaxUnsent = 64 * 1024;
// Read at a time; what the client sends beyond stays in the system, which slows it down.
constexpr qsizetype ReadSize = 4096;

} // namespace

ScpiConnection::ScpiConnection(qintptr descriptor, ScpiBoard& board, const QByteArray& identity,
                               QObject* parent)
    : QObject(parent), descriptor_(int(descriptor)), readable_(descriptor, QSocketNotifier::Read),
      writable_(descriptor, QSocketNotifier::Write), board_(board), identity_(identity) {
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    writable_.setEnabled(false);
    connect(&readable_, &QSocketNotifier::activated, this, &ScpiConnection::pump);
    connect(&writable_, &QSocketNotifier::activated, this, [this] {
        sendOut();
        pump();
    });
    connect(&board_, &ScpiBoard::frameSettled, this, &ScpiConnection::onFrameSettled);
}

ScpiConnection::~ScpiConnection() {
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    ::close(descriptor_);
}

void ScpiConnection::pump() {
    if (pumping_ || ended_)
        return;
    pumping_ = true;
    for (;;) {
        while (awaited_ == 0 && !pending_.empty() && output_.size() < MaxUnsent && !ended_) {
            const Item item = std::move(pending_.front());
            pending_.pop_front();
            take(item);
        }
        if (ended_ || pending_.size() >= MaxPending || !readSome())
            break;
    }
    pumping_ = false;
    // Reading waits while the requests read ahead are many: the system holds the rest.
    readable_.setEnabled(!ended_ && !inputEnded_ && pending_.size() < MaxPending);
    if (!ended_ && inputEnded_ && input_.isEmpty() && pending_.empty() && awaited_ == 0 &&
        output_.isEmpty())
        end();
}

bool ScpiConnection::readSome() {
    if (const qsizetype newline = input_.indexOf('\n'); newline >= 0) {
        if (discarding_)
            discarding_ = false;
        else
            takeLine(QByteArrayView(input_).first(newline));
        input_.remove(0, newline + 1);
        return true;
    }
    if (discarding_) {
        input_.clear();
    } else if (input_.size() > Scpi::MaxLine + 1) { // a '\r' may come before the '\n'
        input_.clear();
        discarding_ = true;
        pending_.emplace_back(Scpi::commandError(-363));
        return true;
    }
    if (inputEnded_) {
        // A last line without its end is a line all the same.
        if (input_.isEmpty())
            return false;
        if (!discarding_)
            takeLine(input_);
        input_.clear();
        return true;
    }
    char bytes[ReadSize];
    const ssize_t count = ::read(descriptor_, bytes, sizeof bytes);
    if (count > 0) {
        input_.append(bytes, count);
        return true;
    }
    if (count == 0) {
        inputEnded_ = true;
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        end();
    return false;
}

void ScpiConnection::takeLine(QByteArrayView text) {
    const Scpi::Line line = Scpi::parseLine(text);
    for (const Scpi::Request& request : line.requests)
        pending_.emplace_back(request);
    if (line.error)
        pending_.emplace_back(*line.error);
    pending_.emplace_back(LineEnd{});
}

void ScpiConnection::take(const Item& item) {
    if (const auto* request = std::get_if<Scpi::Request>(&item)) {
        execute(*request);
    } else if (const auto* error = std::get_if<Scpi::Error>(&item)) {
        errors_.push(*error);
    } else if (!answers_.isEmpty()) {
        output_ += answers_ + '\n';
        answers_.clear();
        sendOut();
    }
}

void ScpiConnection::execute(const Scpi::Request& request) {
    using Scpi::Kind;
    switch (request.kind) {
    case Kind::Identify:
        answer(identity_);
        return;
    case Kind::ClearStatus:
        errors_.clear();
        return;
    case Kind::OperationComplete:
        // No status registers to set: every operation is complete before the next request.
        return;
    case Kind::OperationCompleteQuery:
        answer("1");
        return;
    case Kind::NextError:
        answer(errors_.next().text());
        return;
    case Kind::CloseQuery:
    case Kind::OpenQuery:
        if (const auto confirmed = board_.confirmed()) {
            answer(Scpi::routeStates(request, *confirmed));
        } else {
            errors_.push(Scpi::commandError(
                -230, QStringLiteral("la carte n'a encore confirmé aucune valeur")));
        }
        return;
    case Kind::Reset:
        write(board_.resetValue());
        return;
    case Kind::OpenAll:
        write(0);
        return;
    case Kind::CloseExclusive:
        write(request.channelBits());
        return;
    case Kind::Close:
    case Kind::Open:
        break;
    }
    if (auto refusal = board_.writesRefused()) {
        errors_.push(*refusal);
        return;
    }
    // A channel is switched within the value the board holds: before any is known, switching
    // one would decide the nine others blindly.
    const auto known = board_.commanded();
    if (!known) {
        errors_.push(Scpi::settingsConflict(
            QStringLiteral("les sorties de la carte ne sont pas encore connues : envoyez d'abord "
                           "une valeur entière (*RST, ROUT:OPEN:ALL ou ROUT:CLOS:EXCL)")));
        return;
    }
    write(request.kind == Kind::Close ? OutputValue(*known | request.channelBits())
                                      : OutputValue(*known & ~request.channelBits()));
}

void ScpiConnection::write(OutputValue value) {
    if (auto refusal = board_.writesRefused()) {
        errors_.push(*refusal);
        return;
    }
    if (auto refusal = board_.refusalOf(value)) {
        errors_.push(*refusal);
        return;
    }
    awaited_ = board_.nextFrameId();
    board_.submit(value);
}

void ScpiConnection::answer(const QByteArray& text) {
    if (!answers_.isEmpty())
        answers_ += ';';
    answers_ += text;
}

void ScpiConnection::sendOut() {
    while (!output_.isEmpty()) {
        const ssize_t count =
            ::send(descriptor_, output_.constData(), std::size_t(output_.size()), MSG_NOSIGNAL);
        if (count > 0) {
            output_.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writable_.setEnabled(true);
            return;
        }
        // The client is gone: what it asked for and has not got goes with it.
        end();
        return;
    }
    writable_.setEnabled(false);
}

void ScpiConnection::onFrameSettled(quint64 id, const std::optional<Scpi::Error>& error) {
    if (id != awaited_)
        return;
    awaited_ = 0;
    if (error)
        errors_.push(*error);
    pump();
}

void ScpiConnection::end() {
    if (ended_)
        return;
    ended_ = true;
    pending_.clear();
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    // A frame already sent ends on its own.
    emit finished();
}
