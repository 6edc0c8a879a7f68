// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "link/ComPort.h"
#include "link/SimulatedBoard.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

// The board at the end of the line: each output value goes out as its frame, and the board's
// answers are matched against the frames, one answer per frame. The line is the serial port, or
// the board simulated inside the program when the settings name it as the port. Works without a
// window; whoever owns it shows what its signals report.
class BoardLink : public QObject {
    Q_OBJECT
public:
    // How long a board is given to answer a frame where the user sets no other time.
    static constexpr std::chrono::milliseconds UsualAnswerTime{100};

    explicit BoardLink(QObject* parent = nullptr);

    ComPort& port() { return serial_; }
    SimulatedBoard& simulatedBoard() { return simulated_; }
    // The settings of every opening, whichever line it opens.
    PortSettings& settings() { return serial_.settings(); }
    bool isConnected() const;
    // The line opened last is the simulated board.
    bool isSimulation() const { return line_ == &simulated_; }

    // Opens the line the settings name (throws AppError); bytes the line held from before are
    // dropped, as they answer no frame of this opening.
    void open();
    void close();

    // Writes the frame of `value` in one blocking write (throws AppError; Report::AlreadyShown
    // when the device went away and portLost was emitted), then counts one answer owed. When
    // earlier frames were not each answered exactly once, answerMissing() is emitted before this
    // returns, and the count starts again at 0 once its slots have returned.
    void write(OutputValue value);

    // The answers owed are given up now rather than at the next write (a writer that will not
    // write again until they come): answerMissing() as write() says it, then the count is 0.
    void giveUpAnswers();

    // Frames written and not yet answered, less surplus answers: signed, never reset by opening
    // or closing.
    int pendingAnswers() const { return pendingAnswers_; }

signals:
    // The line's receive event: bytes are waiting (count >= 1).
    void bytesWaiting(int count);
    // A frame went out on the line just now: said from inside write(), before anything the
    // frame brings (answerMissing() and the boxes it opens), so that whoever records it has the
    // time it left and the order things happened in.
    void frameWritten(OutputValue value);
    void answered();
    void answerMissing();
    // Said once until the next frame goes out.
    void wrongAnswer(const QByteArray& received);
    void receiveFailed(const QString& reason);
    // The same failure as the system's error number, for a program that says it in its own
    // words; emitted just before receiveFailed().
    void readFailed(int systemError);
    // The open port went away; it is already closed (closed() came first).
    void portLost(const QString& reason);
    void opened();
    void closed();
    void connLightChanged(bool lit);
    void txLightChanged(bool lit);
    void rxLightChanged(bool lit);

private:
    void listenTo(BoardLine& line);
    // One receive event of `count` waiting bytes, as bytesWaiting() says it: takes one answer off
    // the count, reads the bytes and checks the first.
    void readAnswer(int count);
    void onPortLost(const QString& reason);

    ComPort serial_;
    SimulatedBoard simulated_{serial_.settings()};
    BoardLine* line_ = &serial_;
    int pendingAnswers_ = 0;
    OutputValue lastWritten_ = 0;
    // Where the board's confirmed value is kept (the device, resolved once as the port opens);
    // empty for the simulated board, which lives only as long as this program.
    QString keptValueDevice_;
    quint64 answersTaken_ = 0;
    // A wrong answer has been reported since the last frame was written.
    bool wrongAnswerReported_ = false;
};
