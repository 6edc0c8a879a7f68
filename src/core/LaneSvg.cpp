// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/LaneSvg.h"

#include <QLocale>
#include <QString>

#include <algorithm>

namespace {

constexpr int LabelWidth = 70;
constexpr int Margin = 12;
constexpr int LaneHeight = 34;
constexpr int HighOffset = 7; // from the top of a lane
constexpr int LowOffset = 27;
constexpr int AxisHeight = 20;
constexpr int MinLabelGap = 30; // px between two step numbers
constexpr int MinTimeGap = 48;  // and between two times, which are wider
constexpr int DigitWidth = 8;   // px of a character of the axes, with room to spare

// Columns narrow as steps grow, so that a long sequence stays a picture one can take in.
int columnWidth(int steps) {
    return std::clamp(1200 / std::max(steps, 1), 3, 40);
}

// Every how many steps the axis gets a label at least `gap` wide: 1, 2, 5, 10, 20, 50 ...
int labelEvery(int width, int gap) {
    for (int every = 1;; every *= 10) {
        for (int factor : {1, 2, 5}) {
            if (every * factor * width >= gap)
                return every * factor;
        }
    }
}

QString seconds(qint64 ms) {
    return QLocale(QLocale::French).toString(double(ms) / 1000.0, 'g', 12);
}

// The room between two labels' centres, at least `least`: wide enough for the widest label
// and a space, so that step 1000 and the next do not run into each other.
int labelGap(const QString& widest, int least) {
    return std::max(least, int(widest.size()) * DigitWidth + DigitWidth / 2);
}

// Text as XML character data: markup escaped, and what XML 1.0 cannot hold even escaped (control
// characters, a surrogate without its pair, as a file name may carry) replaced.
QString xmlText(const QString& text) {
    QString safe;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
        } else if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
                   c.isSurrogate() || c.unicode() >= 0xFFFE) {
            safe += QChar::ReplacementCharacter;
        } else {
            safe += c;
        }
    }
    return safe.toHtmlEscaped();
}

} // namespace

QByteArray laneSvg(const std::vector<StepTable::Step>& steps, std::optional<int> stepMs,
                   const QString& title) {
    const int count = int(steps.size());
    const int width = columnWidth(count);
    const int left = Margin + LabelWidth;
    const int right = left + count * width;
    const int lanesBottom = Margin + StepTable::ChannelCount * LaneHeight;
    const int axisRows = stepMs ? 2 : 1;
    const int totalWidth = right + Margin + MinLabelGap / 2;
    const int totalHeight = lanesBottom + axisRows * AxisHeight + Margin + 6;
    const int every = labelEvery(width, labelGap(QString::number(count), MinLabelGap));
    const int timeEvery =
        labelEvery(width, labelGap(seconds(qint64(count - 1) * stepMs.value_or(0)), MinTimeGap));

    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"sans-serif\" font-size=\"12\">\n")
               .arg(totalWidth)
               .arg(totalHeight);
    svg += QStringLiteral("<title>%1</title>\n").arg(xmlText(title));
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

    // Light bands behind every other lane, and a line at each numbered step.
    for (int channel = 1; channel < StepTable::ChannelCount; channel += 2)
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                              "fill=\"#f2f4f7\"/>\n")
                   .arg(left)
                   .arg(Margin + channel * LaneHeight)
                   .arg(count * width)
                   .arg(LaneHeight);
    QString ticks;
    for (int step = 1; step <= count; ++step) {
        // Step 1, then the round numbers not too close to it.
        if (step != 1 && (step % every != 0 || step - 1 < every))
            continue;
        const int x = left + (step - 1) * width;
        ticks += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\"/>\n")
                     .arg(x)
                     .arg(Margin)
                     .arg(lanesBottom + 4);
        svg += QStringLiteral("<text class=\"step\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">"
                              "%3</text>\n")
                   .arg(x + width / 2)
                   .arg(lanesBottom + AxisHeight)
                   .arg(step);
    }
    // The time at the start of a step, from 0.
    for (int step = 1; stepMs && step <= count; step += timeEvery) {
        svg += QStringLiteral("<text class=\"time\" x=\"%1\" y=\"%2\" text-anchor=\"middle\" "
                              "fill=\"#555555\">%3</text>\n")
                   .arg(left + (step - 1) * width)
                   .arg(lanesBottom + 2 * AxisHeight)
                   .arg(seconds(qint64(step - 1) * *stepMs));
    }
    svg += QStringLiteral("<g stroke=\"#c8ccd2\" stroke-width=\"1\">\n") + ticks +
           QStringLiteral("</g>\n");
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">Pas</text>\n")
               .arg(left - 8)
               .arg(lanesBottom + AxisHeight);
    if (stepMs)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" fill=\"#555555\">"
                              "Temps (s)</text>\n")
                   .arg(left - 8)
                   .arg(lanesBottom + 2 * AxisHeight);

    // The lanes: a label and one path each.
    for (int channel = 0; channel < StepTable::ChannelCount; ++channel) {
        const int voie = StepTable::ChannelCount - channel;
        const int top = Margin + channel * LaneHeight;
        const auto levelY = [&](int step) {
            return top + (steps[std::size_t(step)][std::size_t(channel)] ? HighOffset : LowOffset);
        };
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">Voie %3</text>\n")
                   .arg(Margin)
                   .arg(top + LaneHeight / 2 + 4)
                   .arg(voie);
        QString path = QStringLiteral("M%1 %2").arg(left).arg(levelY(0));
        for (int step = 1; step < count; ++step) {
            if (levelY(step) != levelY(step - 1))
                path += QStringLiteral(" H%1 V%2").arg(left + step * width).arg(levelY(step));
        }
        path += QStringLiteral(" H%1").arg(right);
        svg += QStringLiteral("<path class=\"lane\" id=\"voie-%1\" d=\"%2\" fill=\"none\" "
                              "stroke=\"#0b6e4f\" stroke-width=\"2\"/>\n")
                   .arg(voie)
                   .arg(path);
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}
