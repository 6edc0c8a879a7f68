// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/LineOptions.h"

#include "link/LineSettingNames.h"

namespace {

// An answer is a matter of milliseconds; a minute covers any line a board is on.
constexpr int LongestAnswerTimeoutMs = 60'000;
// Bounds what --baud accepts; whether the device can run at the rate is not checked here.
constexpr int HighestBaudRate = 4'000'000;

// Lower-cased as choose() compares them, so that an error lists the very words that are accepted.
template <typename T, std::size_t N>
QStringList namesOf(const std::array<NamedSetting<T>, N>& names) {
    QStringList lowerCase;
    for (const auto& named : names)
        lowerCase << QString::fromLatin1(named.name).toLower();
    return lowerCase;
}

// "a, b ou c".
QString oneOf(const QStringList& choices) {
    // With fewer than two choices there is no "ou" to place, and an empty list has no last() to
    // take.
    return choices.size() < 2 ? choices.join(QString())
                              : choices.first(choices.size() - 1).join(QStringLiteral(", ")) +
                                    QStringLiteral(" ou ") + choices.last();
}

// One arg() call fills all three places in a single pass, so a "%3" typed in the value is shown as
// typed.
QString choiceError(const QString& origin, const QString& value, const QStringList& choices) {
    return QStringLiteral("%1 « %2 » : %3 est attendu").arg(origin, value, oneOf(choices));
}

// The setting whose name is `value`.
template <typename T, std::size_t N>
std::optional<QString> choose(const QString& origin, const QString& value,
                              const std::array<NamedSetting<T>, N>& names, T& out) {
    // The value itself is not lower-cased: "none" matches, "None" is refused. `out` is written on
    // a match alone, so a refused value leaves the setting as it was.
    for (const auto& named : names) {
        if (value == QString::fromLatin1(named.name).toLower()) {
            out = named.value;
            return std::nullopt;
        }
    }
    return choiceError(origin, value, namesOf(names));
}

} // namespace

std::span<const SharedOption* const> lineOptionTable() {
    namespace Shared = SharedOptions;
    // Static, since the span returned points into it.
    static constexpr const SharedOption* Table[] = {
        &Shared::Port,     &Shared::Baud, &Shared::DataBits,     &Shared::Parity,
        &Shared::StopBits, &Shared::Flow, &Shared::AnswerTimeout};
    return Table;
}

QString lineOptionsHelp(int column) {
    QString lines;
    for (const SharedOption* option : lineOptionTable()) {
        // The six spaces are as wide as "  -p, ", which keeps the long names aligned.
        const QString left =
            (option->shortName ? QStringLiteral("  -%1, ").arg(QLatin1Char(option->shortName))
                               : QStringLiteral("      ")) +
            QLatin1String(option->name) + u' ' + QLatin1String(option->valueName);
        // leftJustified() pads but does not cut: with column 30 the left part fills 28 and two
        // spaces follow; a longer one pushes its text to the right.
        lines += left.leftJustified(column - 2) + QStringLiteral("  ") +
                 QString::fromUtf8(option->help) + u'\n';
    }
    return lines;
}

bool isLineOption(QStringView name) {
    for (const SharedOption* option : lineOptionTable()) {
        // The + 2 skips the dashes of the table's name. The port is told apart by its address,
        // which works because the table holds pointers to the shared objects.
        if (option != &SharedOptions::Port && name == QLatin1String(option->name + 2))
            return true;
    }
    return false;
}

std::optional<QString> setLineOption(QStringView name, const QString& value, const QString& origin,
                                     PortSettings& line, int& answerTimeoutMs) {
    // These names must keep up with lineOptionTable(): an option added there alone would pass
    // isLineOption() and still end in the error at the bottom.
    if (name == u"baud")
        return wholeNumberOption(origin, value, 1, HighestBaudRate, line.baudRate);
    if (name == u"data-bits")
        return choose(origin, value, DataBitsNames, line.dataBits);
    if (name == u"parity")
        return choose(origin, value, ParityNames, line.parity);
    if (name == u"stop-bits")
        return choose(origin, value, StopBitsNames, line.stopBits);
    if (name == u"flow")
        return choose(origin, value, FlowControlNames, line.flowControl);
    if (name == u"answer-timeout")
        return wholeNumberOption(origin, value, 1, LongestAnswerTimeoutMs, answerTimeoutMs);
    return QStringLiteral("%1 : réglage de ligne inconnu").arg(origin);
}

QStringList lineOptionChoices(QStringView name) {
    if (name == u"data-bits")
        return namesOf(DataBitsNames);
    if (name == u"parity")
        return namesOf(ParityNames);
    if (name == u"stop-bits")
        return namesOf(StopBitsNames);
    if (name == u"flow")
        return namesOf(FlowControlNames);
    // Unknown names end here as well as numeric options, so an empty list does not prove that the
    // option exists.
    return {};
}

// To be called once all options are set: "--stop-bits 1.5" read before "--data-bits 5" conflicts
// with the default 8 bits until the second is applied.
std::optional<QString> lineSettingsConflict(const PortSettings& line) {
    // Termios has one "two stop bits" flag: 1.5 exists only in a 5-bit word, 2 only above.
    if (toQtStopBits(line.stopBits, line.dataBits))
        return std::nullopt;
    return line.stopBits == StopBits::OneAndHalf
               ? QStringLiteral("--stop-bits 1.5 ne va qu'avec --data-bits 5")
               : QStringLiteral("--stop-bits 2 ne va pas avec --data-bits 5 (prenez 1.5)");
}
