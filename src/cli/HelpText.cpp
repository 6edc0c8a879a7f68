// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CommandTable.h"
#include "cli/Commands.h"

namespace {

// Builds the help pages from the command table at each call, so a command or option added there
// appears without a change here. With no command, the page lists them all; otherwise it is the
// command's own text, then its options, then the line settings if it opens the port, and this note
// on values where it applies.
const QString Values =
    QStringLiteral("VALEUR : un à trois chiffres hexadécimaux jusqu'à 3FF (0x facultatif), ou dix\n"
                   "chiffres 0 ou 1, Voie 10 en tête, comme une ligne d'un fichier de séquence.\n");

// One line of a list: what it is, then its text from the 26th column.
QString helpLine(const QString& left, const QString& text) {
    // Padding never cuts: "  --help" gets 15 spaces plus 2, so its text starts in column 26, but a
    // left side of 30 characters pushes it to column 33.
    return left.leftJustified(23) + QStringLiteral("  ") + text + u'\n';
}

QString optionLines(std::span<const OptionUse> uses) {
    QString lines;
    for (const OptionUse& use : uses) {
        if (!use.help)
            continue;
        const Option& option = use.option;
        // Both forms take six columns, "  -p, " or six spaces, so the long names line up.
        QString left = option.shortName
                           ? QStringLiteral("  -%1, ").arg(QLatin1Char(option.shortName))
                           : QStringLiteral("      ");
        // A label replaces both the name and the value, so it must spell out its own value name.
        if (use.label)
            left += QLatin1String(use.label);
        else if (option.valueName)
            left += QStringLiteral("%1 %2").arg(QLatin1String(option.name),
                                                QLatin1String(option.valueName));
        else
            left += QLatin1String(option.name);
        lines += helpLine(left, QString::fromUtf8(use.help));
    }
    return lines;
}

QString programHelp() {
    QString list;
    for (const Command& command : commands()) {
        QString left = QStringLiteral("  ") + QLatin1String(command.name);
        // The text is dereferenced unchecked: a command without operands needs an empty string
        // here, not nullptr.
        if (*command.operandsText)
            left += u' ' + QLatin1String(command.operandsText);
        list += helpLine(left, QString::fromUtf8(command.summary));
    }
    return QStringLiteral(
               "Usage : ondavel-cli COMMANDE [OPTIONS]\n\n"
               "Commande la carte de dix sorties d'Ondavel depuis un terminal ou un script.\n\n"
               "Commandes :\n") +
           list +
           QStringLiteral(
               "\n"
               "  --help                 cette aide ; « ondavel-cli COMMANDE --help » : celle "
               "d'une\n"
               "                         commande\n"
               "  --version              la version\n\n"
               "Codes de sortie : 0 fait, 1 sortie impossible à écrire, 2 usage, 3 fichier\n"
               "refusé, 4 port impossible à ouvrir, 5 pas de réponse de la carte (ou trop\n"
               "tardive), 6 mauvaise réponse, 7 port perdu, 129/130/143 interrompu\n"
               "(SIGHUP/SIGINT/SIGTERM). Voir man ondavel-cli.\n");
}

} // namespace

QString helpText(const Command* command) {
    if (!command)
        return programHelp();
    QString text = QString::fromUtf8(command->help);
    // The blank line is added only after actual option lines, so a command whose options all lack
    // a help text gets no stray gap.
    if (const QString own = optionLines(command->options); !own.isEmpty())
        text += own + u'\n';
    if (command->opensPort)
        text += QStringLiteral("Réglages de la ligne :\n") + optionLines(lineOptions()) + u'\n';
    // The forms of a value, wherever one is asked for.
    if (text.contains(QStringLiteral("VALEUR")))
        text += Values;
    return text;
}
