// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <termios.h>

// The output board on a pseudo-terminal pair. The program opens portPath() like any serial port;
// the board reads frames on the other side in a thread of its own and answers each one at once
// (or after the delay it is given), as the hardware would, whatever the program's event loop is
// doing.
class VirtualBoard {
public:
    using Clock = std::chrono::steady_clock;

    VirtualBoard();
    ~VirtualBoard();
    VirtualBoard(const VirtualBoard&) = delete;
    VirtualBoard& operator=(const VirtualBoard&) = delete;

    QString portPath() const { return path_; }

    // What the board writes back, in one write, for each frame: "U" at first; empty: nothing.
    void setAnswer(const QByteArray& answer);
    // How long after each frame its answer goes out; zero (at once) at first.
    void setAnswerDelay(std::chrono::milliseconds delay);
    // Frame `number` (0 for the first the board ever reads, clearFrames() aside) reaches the
    // board `delay` after it was written, and the frames behind it after it, as a slow USB
    // adapter delivers a frame: its time and its answer are taken then.
    void delayFrame(int number, std::chrono::milliseconds delay);
    // Bytes of the board's own, written now as far as the terminal takes them; the board's thread
    // writes the rest as the program reads, so that any amount (a flood) returns at once.
    void send(const QByteArray& bytes);
    // The same, written once `delay` has passed, whatever the program's event loop is doing.
    void send(const QByteArray& bytes, std::chrono::milliseconds delay);
    // Software flow control: XOFF stops the program's output, XON restarts it.
    static constexpr char Xoff = 0x13;
    static constexpr char Xon = 0x11;
    // Sends XOFF and waits until the terminal holds the program's writes back.
    bool pauseLine(int timeoutMs = 2000);
    // Whether the terminal would take a write of the program now.
    bool programCanWrite() const;
    // Handles the program's events until the board has written everything it had to send
    // (answers due later included).
    bool waitForOutputSent(int timeoutMs = 5000) const;
    // Bytes that have reached the program's end of the line and wait there to be read.
    int bytesWaitingAtProgram() const;

    QList<QByteArray> frames() const;
    // Forgets the frames read so far, so that a long run keeps only what it still checks.
    void clearFrames();
    int frameCount() const;
    // When the second byte of frame `index` (0-based) was read.
    Clock::time_point frameTime(int index) const;
    // How much shorter than its maximum an output's time on may look here: the program times it
    // from the frame's sending, so as to end early rather than late, and a busy machine may let
    // the board read that frame a little after it was sent.
    static constexpr std::chrono::milliseconds ReadingDelay{50};
    // Handles the program's events until `count` frames in all have arrived.
    bool waitForFrames(int count, int timeoutMs = 2000) const;

    // The line settings the program applied, as the terminal holds them.
    termios lineSettings() const;
    // The speed of lineSettings() in baud; 0 for a rate termios has no constant for.
    static int baudOf(const termios& settings);

    // Runs the board's thread in the real-time class, above ondavel-cli's own, as a board of
    // its own would answer whatever the computer's load: false when the system refuses.
    bool answerAheadOfOrdinaryWork();

    // Closes the board side, as a pulled adapter: the program's port goes away.
    void unplug();

private:
    using Answer = std::pair<Clock::time_point, QByteArray>;

    void run();
    // Reads what the program wrote; false once the terminal has failed.
    bool readFrames(Clock::time_point now);
    // Takes the whole frames read that have reached the board by `now`; the caller holds the
    // mutex.
    void takeFrames(Clock::time_point now);
    // Moves the answers now due to the output and writes what the terminal takes; the caller
    // holds the mutex.
    void writeOutput(Clock::time_point now);
    // Queues bytes to go out at `due`, in the order of falling due; the caller holds the mutex.
    void schedule(Clock::time_point due, const QByteArray& bytes);
    // Until the next answer is due, or the delayed frame reaches the board, in milliseconds
    // rounded up; -1 when neither is waiting.
    int msUntilNextAnswer(Clock::time_point now) const;
    void wakeReader();
    void stopReader();

    int master_ = -1;
    // Held open so that the board side never sees a hang-up between the program's openings.
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    QString path_;

    mutable std::mutex mutex_;
    QByteArray answer_ = QByteArray(1, 'U');
    std::chrono::milliseconds answerDelay_{0};
    std::deque<Answer> answersDue_; // answers and delayed sends, in the order they fall due
    QByteArray output_;             // due now, not yet taken by the terminal
    bool stopping_ = false;
    QByteArray partial_;
    int framesTaken_ = 0;
    int delayedFrame_ = -1;
    std::chrono::milliseconds frameDelay_{0};
    std::optional<Clock::time_point> heldUntil_; // the delayed frame, read, reaches the board
    QList<QByteArray> frames_;
    std::vector<Clock::time_point> frameTimes_;
    std::thread reader_;
};
