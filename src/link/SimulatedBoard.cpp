// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/SimulatedBoard.h"

#include "core/AppError.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

SimulatedBoard::SimulatedBoard(const PortSettings& settings, QObject* parent)
    : BoardLine(parent), settings_(settings) {
    nextArrival_.setSingleShot(true);
    nextArrival_.setTimerType(Qt::PreciseTimer);
    connect(&nextArrival_, &QTimer::timeout, this, &SimulatedBoard::deliverDue);
}

SimulatedBoard::~SimulatedBoard() {
    const QSignalBlocker quiet(this);
    close();
}

void SimulatedBoard::open() {
    // The same pairs as on a serial line: there is no line setting for them.
    if (!toQtStopBits(settings_.stopBits, settings_.dataBits)) {
        // The same kinds as the serial port gives for the same faults, so that the user reads one
        // story.
        throw AppError(AppError::Kind::LineSettingsRefused, EINVAL);
    }
    format_ = lineFormatOf(settings_);
    toBoardFree_ = toProgramFree_ = Clock::now();
    connected_ = true;
    setConnLight(true);
}

void SimulatedBoard::close() {
    nextArrival_.stop();
    arrivals_.clear();
    received_.clear();
    connected_ = false;
    setTxLight(false);
    setRxLight(false);
    setConnLight(false);
}

qint64 SimulatedBoard::Write(const char* data, qint64 length) {
    if (!connected_) {
        throw AppError(AppError::Kind::WriteFailed, EBADF);
    }
    if (length <= 0) {
        return 0;
    }
    setTxLight(true);
    schedule({endOfTransfer(toBoardFree_, length), true, QByteArray(data, length)});
    return length;
}

qint64 SimulatedBoard::Read(char* data, qint64 count) {
    if (!connected_) {
        throw AppError(AppError::Kind::ReadFailed, EBADF);
    }
    const qint64 taken = std::clamp<qint64>(count, 0, received_.size());
    std::memcpy(data, received_.constData(), std::size_t(taken));
    received_.remove(0, taken);
    if (received_.isEmpty()) {
        setRxLight(false);
    }
    return taken;
}

void SimulatedBoard::putOnLine(const QByteArray& bytes) {
    if (connected_ && !bytes.isEmpty()) {
        schedule({endOfTransfer(toProgramFree_, bytes.size()), false, bytes});
    }
}

SimulatedBoard::Clock::time_point SimulatedBoard::endOfTransfer(Clock::time_point& lineFree,
                                                                qsizetype length) const {
    const auto start = std::max(Clock::now(), lineFree);
    lineFree = start + std::chrono::duration_cast<Clock::duration>(format_.timeOf(length));
    return lineFree;
}

void SimulatedBoard::schedule(Arrival arrival) {
    const auto later = std::upper_bound(
        arrivals_.begin(), arrivals_.end(), arrival.due,
        [](Clock::time_point due, const Arrival& other) { return due < other.due; });
    arrivals_.insert(later, std::move(arrival));
    armTimer();
}

void SimulatedBoard::deliverDue() {
    // Each arrival is taken off before it is handled: a handler may run a modal box, whose event
    // loop comes back here for the arrivals after it, or close the line.
    while (connected_ && !arrivals_.empty() && arrivals_.front().due <= Clock::now()) {
        const Arrival arrival = std::move(arrivals_.front());
        arrivals_.pop_front();
        armTimer();
        if (arrival.atBoard) {
            reachBoard(arrival.bytes);
        } else {
            reachProgram(arrival.bytes);
        }
    }
    armTimer();
}

void SimulatedBoard::reachBoard(const QByteArray& bytes) {
    if (toBoardFree_ <= Clock::now()) {
        setTxLight(false); // nothing more on its way to the board
    }
    for (const BoardAnswers::Reading& reading : board_.receive(bytes)) {
        if (!reading.isFrame) {
            continue;
        }
        emit frameReceived(reading.bytes);
        // The board answers at once; its answer then takes its own time on the line.
        putOnLine(board_.answer());
    }
}

void SimulatedBoard::reachProgram(const QByteArray& bytes) {
    received_.append(bytes);
    setRxLight(true);
    emit OnRxChar(int(std::min<qsizetype>(received_.size(), INT_MAX)));
}

void SimulatedBoard::armTimer() {
    if (!connected_ || arrivals_.empty()) {
        nextArrival_.stop();
        return;
    }
    // Qt's timers count whole milliseconds: rounded up, an arrival is never early.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(arrivals_.front().due - Clock::now());
    nextArrival_.start(std::max(wait, std::chrono::milliseconds(0)));
}
