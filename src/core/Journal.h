// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QTime>

#include <deque>

// What happened, a line each with its time to the millisecond ("14:03:07.123  Port ouvert"),
// the last MaxLines of them kept so that a day of frames leaves memory flat.
class Journal : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLines = 10000;

    using QObject::QObject;

    void add(const QString& text) { add(QTime::currentTime(), text); }
    void add(const QTime& when, const QString& text);
    const std::deque<QString>& lines() const { return lines_; }
    // Every line kept, each ended by a line feed.
    QString text() const;

    // Each frame and its answer are written too, not only what the user is told of.
    bool framesDetailed() const { return framesDetailed_; }
    void setFramesDetailed(bool detailed) { framesDetailed_ = detailed; }

signals:
    void lineAdded(const QString& line);

private:
    std::deque<QString> lines_;
    bool framesDetailed_ = false;
};
