#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <termios.h>

// The output board on a pseudo-terminal pair. The program opens portPath() like any serial port;
// the board reads frames on the other side in a thread of its own and answers each one at once,
// as the hardware would, whatever the program's event loop is doing.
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
    // Bytes of the board's own, written now.
    void send(const QByteArray& bytes);

    QList<QByteArray> frames() const;
    // Forgets the frames read so far, so that a long run keeps only what it still checks.
    void clearFrames();
    int frameCount() const;
    // When the second byte of frame `index` (0-based) was read.
    Clock::time_point frameTime(int index) const;
    // Handles the program's events until `count` frames in all have arrived.
    bool waitForFrames(int count, int timeoutMs = 2000) const;

    // The line settings the program applied, as the terminal holds them.
    termios lineSettings() const;
    // The speed of lineSettings() in baud; 0 for a rate termios has no constant for.
    static int baudOf(const termios& settings);

    // Closes the board side, as a pulled adapter: the program's port goes away.
    void unplug();

private:
    void readFrames();
    void stopReader();

    int master_ = -1;
    // Held open so that the board side never sees a hang-up between the program's openings.
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    QString path_;

    mutable std::mutex mutex_;
    QByteArray answer_ = QByteArray(1, 'U');
    QByteArray partial_;
    QList<QByteArray> frames_;
    std::vector<Clock::time_point> frameTimes_;
    std::thread reader_;
};
