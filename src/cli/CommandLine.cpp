// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CommandLine.h"

#include "cli/CommandTable.h"
#include "core/ValueArgument.h"
#include "link/LineOptions.h"

#include <QSet>

namespace {

// Ends the refusals made while no command is known yet; later ones point to the help of the
// command itself.
const QString SeeHelp = QStringLiteral(" ; voir « ondavel-cli --help »");

QString seeCommandHelp(const Command& command) {
    return QStringLiteral(" ; voir « ondavel-cli %1 --help »").arg(QLatin1String(command.name));
}

// The operands after the options, counted and, for values, read.
std::optional<QString> takeOperands(Plan& plan, const QStringList& operands) {
    // The command must be set already: parseCommandLine calls this after commandNamed has found
    // one.
    const Command& command = *plan.command;
    const QLatin1String name(command.name);
    switch (command.operands) {
    case Operands::None:
        if (!operands.isEmpty())
            return QStringLiteral("« %1 » ne prend pas d'argument (« %2 »)")
                .arg(name, operands.front());
        break;
    case Operands::Values:
        // With --on or --off and no operand, the channels are in the plan and plan.values stays
        // empty.
        if (operands.isEmpty() && (!plan.onChannels.isEmpty() || !plan.offChannels.isEmpty()))
            break;
        if (!operands.isEmpty() && (!plan.onChannels.isEmpty() || !plan.offChannels.isEmpty()))
            return QStringLiteral("« %1 » prend des valeurs ou --on/--off, pas les deux").arg(name);
        if (operands.isEmpty())
            return QStringLiteral("« %1 » demande au moins une valeur").arg(name) +
                   seeCommandHelp(command);
        // The first operand that does not parse ends the reading. The values before it are in the
        // plan by then, but the caller returns the error and drops the plan.
        for (const QString& operand : operands) {
            const auto value = parseValueArgument(operand);
            if (!value)
                return refusedValueText(operand);
            plan.values << *value;
        }
        break;
    case Operands::OneFile:
        if (operands.size() != 1)
            return QStringLiteral("« %1 » demande un seul fichier").arg(name) +
                   seeCommandHelp(command);
        plan.files = operands;
        break;
    case Operands::Files:
        if (operands.isEmpty())
            return QStringLiteral("« %1 » demande au moins un fichier").arg(name) +
                   seeCommandHelp(command);
        plan.files = operands;
        break;
    }
    return std::nullopt;
}

} // namespace

namespace {

// What no single option can check: options that exclude each other, and the line as a whole.
std::optional<QString> checkTogether(Plan& plan, const QSet<QString>& given,
                                     const QString& portFromEnvironment) {
    // The set of names tells that --repeat was written, whatever its number.
    if (plan.loop && given.contains(QStringLiteral("--repeat")))
        return QStringLiteral("--repeat et --loop s'excluent : choisissez l'un ou l'autre");
    // Equal bounds pass and play one step: --from 5 --to 5 is accepted, --from 6 --to 5 refused.
    // One bound alone is not compared with anything here.
    if (plan.from && plan.to && *plan.from > *plan.to)
        return QStringLiteral("--from %1 est après --to %2").arg(*plan.from).arg(*plan.to);
    if (plan.dryRun && plan.loop)
        return QStringLiteral("--dry-run et --loop s'excluent : une boucle sans fin ne s'écrit "
                              "pas ; donnez --repeat N");
    // When both --record and --stats are given, the message names --record.
    if (plan.dryRun && (!plan.record.isEmpty() || plan.stats))
        return QStringLiteral("--dry-run et %1 s'excluent : un essai à blanc n'envoie rien à "
                              "relever ; « ondavel-cli show --vcd » écrit le chronogramme prévu")
            .arg(plan.record.isEmpty() ? QStringLiteral("--stats") : QStringLiteral("--record"));
    // One output given twice would hold only what was written last.
    if (!plan.svgOut.isEmpty() && plan.svgOut == plan.vcdOut)
        return QStringLiteral("--svg et --vcd écriraient tous deux sur « %1 » : donnez-leur deux "
                              "sorties")
            .arg(plan.svgOut);
    if (!plan.via.isEmpty() && plan.direct)
        return QStringLiteral("--via et --direct s'excluent : par un démon ou par le port "
                              "lui-même, choisissez");
    const Command& command = *plan.command;
    // ports, check and show have no --port and end here, so the --step of check and show is not
    // held against a line. state goes on, having --port in its own list.
    if (!optionOf(command, u"--port"))
        return std::nullopt;
    // A dry run previews the frames at these settings; it opens no port. The daemon of --via
    // says which port it holds.
    if (!plan.dryRun && !given.contains(QStringLiteral("--port")) && plan.via.isEmpty()) {
        if (portFromEnvironment.isEmpty())
            return QStringLiteral("aucun port : donnez --port CHEMIN ou la variable ONDAVEL_PORT ; "
                                  "« ondavel-cli ports » liste les ports série");
        // The variable serves only when --port, --dry-run and --via are all absent; an empty
        // variable counts as none.
        plan.line.port = portFromEnvironment;
    }
    if (auto conflict = lineSettingsConflict(plan.line))
        return conflict;
    // A step played on the line cannot be shorter than a frame and its answer there.
    if (optionOf(command, u"--step"))
        return stepTooShort(plan.line, plan.stepMs);
    return std::nullopt;
}

} // namespace

// Reads the line in one pass: the command first, then options and operands in any mix. Each
// option's set function checks its value and stores it in the plan at once, while operands and
// rules between options wait for the end of the loop, since they depend on the whole line. The
// first refusal ends the parsing.
std::variant<Plan, UsageError> parseCommandLine(const QStringList& arguments,
                                                const QString& portFromEnvironment) {
    Plan plan;
    if (arguments.isEmpty())
        return UsageError{QStringLiteral("aucune commande") + SeeHelp};
    const QString& first = arguments.front();
    // An untouched Plan asks for Help with no command, which is the program's own help.
    if (first == u"--help" || first == u"-h")
        return plan;
    if (first == u"--version") {
        plan.action = Plan::Action::Version;
        return plan;
    }
    const Command* command = commandNamed(first);
    if (!command) {
        return UsageError{(first.startsWith(u'-')
                               ? QStringLiteral("option « %1 » inconnue avant la commande")
                               : QStringLiteral("commande « %1 » inconnue"))
                              .arg(first) +
                          SeeHelp};
    }
    plan.action = Plan::Action::Run;
    plan.command = command;
    QSet<QString> given;
    QStringList operands;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        // A lone "-" is an operand (standard input, for a file). After "--" everything is one, so
        // a file whose name starts with a dash can still be given.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            operands << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == u"--help" || argument == u"-h") {
            // A fresh Plan drops what earlier options stored and brings the action back to Help. A
            // mistake before --help has already been refused; what follows it is not read.
            plan = Plan{};
            plan.command = command;
            return plan;
        }
        QString value;
        bool valueAttached = false;
        // Splits at the first '=': "--step=250" gives "--step" and "250". "--step=" counts as an
        // attached, empty value, so the next argument is not taken in its place.
        if (const auto equals = argument.indexOf(u'='); argument.startsWith(u"--") && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            valueAttached = true;
        } else if (!argument.startsWith(u"--") && argument.size() > 2) {
            // "-pPATH": a short option with its value attached.
            const Option* named = optionOfShortName(argument.left(2));
            // If the letter is unknown or its option takes no value, the argument stays whole and
            // is refused below as unknown.
            if (named && named->valueName) {
                value = argument.mid(2);
                argument.truncate(2);
                valueAttached = true;
            }
        }
        // Messages name the option as it was written, "-p" or "--port".
        const QString written = argument;
        // From here on the long name stands for the option, so -p and --port make one entry in
        // `given`. The short name is looked up over all commands; optionOf then decides whether
        // this command takes it.
        if (const Option* named = optionOfShortName(argument))
            argument = QLatin1String(named->name);
        const Option* option = optionOf(*command, argument);
        if (!option) {
            return UsageError{
                QStringLiteral("option « %1 » inconnue pour « %2 »").arg(written, first) +
                seeCommandHelp(*command)};
        }
        if (!option->valueName) {
            if (valueAttached)
                return UsageError{QStringLiteral("%1 ne prend pas de valeur").arg(written)};
        } else if (!valueAttached) {
            if (i + 1 >= arguments.size())
                return UsageError{QStringLiteral("%1 demande une valeur").arg(written) +
                                  seeCommandHelp(*command)};
            // The next argument is the value whatever it looks like: in "--port --help", "--help"
            // becomes the port.
            value = arguments[++i];
        }
        // An option without a value gets an empty string. A repeated option runs set again: a
        // second --port replaces the first, a second --on adds a channel.
        if (auto error = option->set(plan, value))
            return UsageError{*error};
        if (!given.contains(argument))
            plan.given << argument;
        given << argument;
    }
    // Operands come before the checks between options, so play with neither file nor port
    // complains of the file.
    if (auto error = takeOperands(plan, operands))
        return UsageError{*error};
    if (auto error = checkTogether(plan, given, portFromEnvironment))
        return UsageError{*error};
    return plan;
}
