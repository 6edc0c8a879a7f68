// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/LatenessPlot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// What the y axis can show, in milliseconds: below a microsecond, lateness is the clock's noise.
constexpr double FloorMs = 0.001;

QString decadeText(int exponent) {
    if (exponent >= 0)
        return QString::number(qint64(std::llround(std::pow(10.0, exponent))));
    return QStringLiteral("0,") + QString(-exponent - 1, u'0') + u'1';
}

} // namespace

LatenessPlot::LatenessPlot(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

QSize LatenessPlot::sizeHint() const {
    return {480, 220};
}

void LatenessPlot::setRun(std::vector<qint64> latenessUs, int stepMs) {
    latenessUs_ = std::move(latenessUs);
    stepMs_ = stepMs;
    update();
}

void LatenessPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = painter.fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("00000")) + 8;
    const int top = metrics.height() + 6;
    const QRect area(left, top, width() - left - 10, height() - top - metrics.height() * 2 - 8);
    if (area.width() < 20 || area.height() < 20)
        return;

    painter.drawText(QRect(0, 0, width(), top), Qt::AlignCenter,
                     QStringLiteral("Retard de chaque pas (ms)"));

    // Decades from the floor to the step duration or the worst lateness, whichever is higher.
    qint64 worstUs = 0;
    for (const qint64 us : latenessUs_)
        worstUs = std::max(worstUs, us);
    const double highestMs = std::max({double(stepMs_), double(worstUs) / 1000.0, 1.0});
    const int lowDecade = int(std::floor(std::log10(FloorMs)));
    const int highDecade = int(std::ceil(std::log10(highestMs * 1.5)));
    const auto yOf = [&](double ms) {
        const double position =
            (std::log10(std::max(ms, FloorMs)) - lowDecade) / double(highDecade - lowDecade);
        return area.bottom() - position * area.height();
    };
    const qsizetype count = qsizetype(latenessUs_.size());
    const auto xOf = [&](double step) {
        return area.left() + (count <= 1 ? 0.0 : (step - 1) / double(count - 1)) * area.width();
    };

    painter.setPen(palette().color(QPalette::Mid));
    for (int decade = lowDecade; decade <= highDecade; ++decade) {
        const double y = yOf(std::pow(10.0, decade));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, decadeText(decade));
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawRect(area);
    // Step numbers at both ends of the x axis.
    const int axisY = area.bottom() + 4;
    painter.drawText(QRect(area.left(), axisY, area.width(), metrics.height()), Qt::AlignLeft,
                     QStringLiteral("1"));
    painter.drawText(QRect(area.left(), axisY, area.width(), metrics.height()), Qt::AlignRight,
                     QString::number(std::max<qsizetype>(count, 1)));
    painter.drawText(QRect(area.left(), axisY + metrics.height(), area.width(), metrics.height()),
                     Qt::AlignCenter, QStringLiteral("Pas"));

    // The step duration: a step as late as that is as late as the next one's time.
    if (stepMs_ > 0) {
        QPen limit(QColor(0xC0, 0x30, 0x30));
        limit.setStyle(Qt::DashLine);
        painter.setPen(limit);
        const double y = yOf(stepMs_);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.drawText(
            QRectF(area.left() + 4, y - metrics.height() - 1, area.width() - 8, metrics.height()),
            Qt::AlignRight, QStringLiteral("Durée d'un pas : %1 ms").arg(stepMs_));
    }
    if (count == 0)
        return;

    // One point per pixel column at most, the worst of the steps it stands for, so that a long
    // run draws as fast as a short one and a late step is never averaged away.
    QPainterPath line;
    const int columns = std::max(1, area.width());
    qsizetype step = 0;
    for (int column = 0; column <= columns && step < count; ++column) {
        const qsizetype last =
            count <= columns ? step + 1 : std::min(count, (column + 1) * count / columns);
        qint64 worst = latenessUs_[std::size_t(step)];
        for (qsizetype i = step; i < last; ++i)
            worst = std::max(worst, latenessUs_[std::size_t(i)]);
        const QPointF point(xOf(double(last)), yOf(double(worst) / 1000.0));
        if (step == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
        step = last;
    }
    painter.setPen(QPen(QColor(0x20, 0x50, 0xB0), 1.5));
    painter.drawPath(line);
    if (count == 1)
        painter.drawEllipse(line.currentPosition(), 2.5, 2.5);
}
