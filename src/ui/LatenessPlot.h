// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <vector>

// The lateness of each step of a play against its due time: step on x, milliseconds on y, with
// the step duration drawn across as the limit a step must stay under.
//
// Drawn with QPainter: the plot is one line and one limit, which does not call for a charting
// library (Qt Charts is not among the packages the program is built from, and would weigh on the
// package for one picture). The y axis is logarithmic: a step's lateness is usually a few
// hundredths of a millisecond while its duration is hundreds of milliseconds, and on a linear
// axis one would hide the other.
class LatenessPlot : public QWidget {
    Q_OBJECT
public:
    explicit LatenessPlot(QWidget* parent = nullptr);

    void setRun(std::vector<qint64> latenessUs, int stepMs);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<qint64> latenessUs_;
    int stepMs_ = 0;
};
