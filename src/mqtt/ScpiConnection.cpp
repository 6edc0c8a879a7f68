// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiConnection.h"

#include "mqtt/ScpiBoard.h"

#include <QTcpSocket>

namespace {

// Requests read ahead while a frame is awaited: a few lines' worth.
constexpr std::size_t MaxPending = 256;
// Answers the client has not read yet, after which its requests wait.
constexpr qint64 MaxUnsent = 64 * 1024;

} // namespace

ScpiConnection::ScpiConnection(QTcpSocket* socket, ScpiBoard& board, const QByteArray& identity,
                               QObject* parent)
    : QObject(parent), socket_(socket), board_(board), identity_(identity) {
    socket_->setParent(this);
    // What the system has not handed over stays in the kernel, which slows the client down.
    socket_->setReadBufferSize(4 * Scpi::MaxLine);
    connect(socket_, &QTcpSocket::readyRead, this, &ScpiConnection::pump);
    connect(socket_, &QTcpSocket::bytesWritten, this, &ScpiConnection::pump);
    // Its requests not yet carried out go with it; a frame already sent ends on its own.
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        pending_.clear();
        gone_ = true;
        emit finished();
    });
    connect(&board_, &ScpiBoard::frameSettled, this, &ScpiConnection::onFrameSettled);
    pump();
}

void ScpiConnection::pump() {
    if (pumping_ || gone_)
        return;
    pumping_ = true;
    for (;;) {
        while (awaited_ == 0 && !pending_.empty() && socket_->bytesToWrite() < MaxUnsent) {
            const Item item = std::move(pending_.front());
            pending_.pop_front();
            take(item);
        }
        if (pending_.size() >= MaxPending || !readSome())
            break;
    }
    pumping_ = false;
}

bool ScpiConnection::readSome() {
    // Up to the line's end, or what a line may hold and one byte more.
    const QByteArray piece = socket_->readLine(Scpi::MaxLine + 2);
    if (piece.isEmpty())
        return false;
    const bool ended = piece.endsWith('\n');
    if (discarding_) {
        discarding_ = !ended;
        return true;
    }
    line_ += piece;
    if (ended) {
        line_.chop(1);
        const Scpi::Line line = Scpi::parseLine(line_);
        line_.clear();
        for (const Scpi::Request& request : line.requests)
            pending_.emplace_back(request);
        if (line.error)
            pending_.emplace_back(*line.error);
        pending_.emplace_back(LineEnd{});
    } else if (line_.size() > Scpi::MaxLine + 1) { // a '\r' may come before the '\n'
        line_.clear();
        discarding_ = true;
        pending_.emplace_back(Scpi::commandError(-363));
    }
    return true;
}

void ScpiConnection::take(const Item& item) {
    if (const auto* request = std::get_if<Scpi::Request>(&item)) {
        execute(*request);
    } else if (const auto* error = std::get_if<Scpi::Error>(&item)) {
        errors_.push(*error);
    } else if (!answers_.isEmpty()) {
        socket_->write(answers_ + '\n');
        answers_.clear();
        // Now rather than from the event loop: a client that ends its sending after its last
        // line (a shell's pipe) is seen gone at the next read, and what is still unsent is lost.
        socket_->flush();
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

void ScpiConnection::onFrameSettled(quint64 id, const std::optional<Scpi::Error>& error) {
    if (id != awaited_)
        return;
    awaited_ = 0;
    if (error)
        errors_.push(*error);
    pump();
}
