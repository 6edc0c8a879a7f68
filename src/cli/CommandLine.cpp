// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CommandLine.h"

#include "core/ValueArgument.h"
#include "link/LineTiming.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Options that take a value, and the commands that know them.
const QStringList LineOptions = {QStringLiteral("--port"),          QStringLiteral("--baud"),
                                 QStringLiteral("--data-bits"),     QStringLiteral("--parity"),
                                 QStringLiteral("--stop-bits"),     QStringLiteral("--flow"),
                                 QStringLiteral("--answer-timeout")};

QStringList optionsOf(Command command) {
    switch (command) {
    case Command::Send:
        return LineOptions + QStringList{QStringLiteral("--hold"), QStringLiteral("--verbose")};
    case Command::Play:
        return LineOptions + QStringList{QStringLiteral("--step"),   QStringLiteral("--repeat"),
                                         QStringLiteral("--loop"),   QStringLiteral("--from"),
                                         QStringLiteral("--to"),     QStringLiteral("--final"),
                                         QStringLiteral("--verbose")};
    case Command::Check:
        return {QStringLiteral("--step")};
    case Command::Show:
        return {QStringLiteral("--step"), QStringLiteral("--svg")};
    default:
        return {};
    }
}

bool isFlag(const QString& option) {
    return option == u"--loop" || option == u"--verbose";
}

class Parser {
public:
    explicit Parser(Plan& plan) : plan_(plan) {}

    // Sets one option from its value; an error text when the value is refused.
    std::optional<QString> apply(const QString& option, const QString& value) {
        if (option == u"--port") {
            if (value.isEmpty())
                return QStringLiteral("--port demande le chemin d'un port");
            plan_.line.port = value;
            portGiven_ = true;
        } else if (option == u"--baud") {
            return number(option, value, 1, 4'000'000, plan_.line.baudRate);
        } else if (option == u"--data-bits") {
            if (number(option, value, 5, 8, plan_.line.dataBits))
                return choiceError(option, value, QStringLiteral("5, 6, 7 ou 8"));
        } else if (option == u"--parity") {
            static const QStringList names = {"none", "odd", "even", "mark", "space"};
            const auto index = names.indexOf(value);
            if (index < 0)
                return choiceError(option, value, QStringLiteral("none, odd, even, mark ou space"));
            plan_.line.parity = Parity(index);
        } else if (option == u"--stop-bits") {
            static const QStringList names = {"1", "1.5", "2"};
            const auto index = names.indexOf(value);
            if (index < 0)
                return choiceError(option, value, QStringLiteral("1, 1.5 ou 2"));
            plan_.line.stopBits = StopBits(index);
        } else if (option == u"--flow") {
            static const QStringList names = {"none", "hardware", "software"};
            const auto index = names.indexOf(value);
            if (index < 0)
                return choiceError(option, value, QStringLiteral("none, hardware ou software"));
            plan_.line.flowControl = FlowControl(index);
        } else if (option == u"--answer-timeout") {
            return number(option, value, 1, INT_MAX, plan_.answerTimeoutMs);
        } else if (option == u"--hold") {
            return number(option, value, 0, INT_MAX, plan_.holdMs);
        } else if (option == u"--step") {
            plan_.stepGiven = true;
            return number(option, value, 1, INT_MAX, plan_.stepMs);
        } else if (option == u"--repeat") {
            repeatGiven_ = true;
            return number(option, value, 1, INT_MAX, plan_.repeat);
        } else if (option == u"--from") {
            plan_.from = 0;
            return number(option, value, 1, StepTable::MaxSteps, *plan_.from);
        } else if (option == u"--to") {
            plan_.to = 0;
            return number(option, value, 1, StepTable::MaxSteps, *plan_.to);
        } else if (option == u"--final") {
            plan_.finalValue = parseValueArgument(value);
            if (!plan_.finalValue)
                return valueError(value);
        } else if (option == u"--svg") {
            if (value.isEmpty())
                return QStringLiteral("--svg demande le nom du fichier à écrire");
            plan_.svgOut = value;
        } else if (option == u"--loop") {
            plan_.loop = true;
        } else if (option == u"--verbose") {
            plan_.verbose = true;
        }
        return std::nullopt;
    }

    bool portGiven() const { return portGiven_; }
    bool repeatGiven() const { return repeatGiven_; }

private:
    static std::optional<QString> number(const QString& option, const QString& text, int low,
                                         int high, int& out) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        // Digits only: no sign, no spaces, no other base.
        const bool digitsOnly =
            !text.isEmpty() &&
            std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!ok || !digitsOnly || value < low || value > high) {
            return QStringLiteral("%1 « %2 » : un nombre entier de %3 à %4 est attendu")
                .arg(option, text)
                .arg(low)
                .arg(high);
        }
        out = int(value);
        return std::nullopt;
    }

    static QString choiceError(const QString& option, const QString& value,
                               const QString& choices) {
        return QStringLiteral("%1 « %2 » : %3 est attendu").arg(option, value, choices);
    }

    Plan& plan_;
    bool portGiven_ = false;
    bool repeatGiven_ = false;

public:
    static QString valueError(const QString& value) {
        return QStringLiteral("valeur « %1 » non valide : de 0 à 3FF en hexadécimal, ou dix "
                              "chiffres 0 ou 1 (Voie 10 en tête)")
            .arg(value);
    }
};

std::optional<Command> commandNamed(const QString& name) {
    for (Command command :
         {Command::Ports, Command::Send, Command::Play, Command::Check, Command::Show}) {
        if (commandName(command) == name)
            return command;
    }
    return std::nullopt;
}

const QString SeeHelp = QStringLiteral(" ; voir « ondavel-cli --help »");

QString seeCommandHelp(Command command) {
    return QStringLiteral(" ; voir « ondavel-cli %1 --help »").arg(commandName(command));
}

// The shortest step the line allows at these settings, refused below it.
std::optional<QString> stepTooShort(const Plan& plan) {
    const double exchange = exchangeMilliseconds(plan.line);
    if (plan.stepMs >= exchange)
        return std::nullopt;
    const QLocale french(QLocale::French);
    return QStringLiteral("--step %1 est trop court : une trame et sa réponse prennent %2 ms "
                          "sur la ligne à %3 ; le pas doit durer au moins %4 ms")
        .arg(plan.stepMs)
        .arg(french.toString(exchange, 'f', 3), lineSettingsText(plan.line))
        .arg(int(std::ceil(exchange)));
}

} // namespace

QString commandName(Command command) {
    switch (command) {
    case Command::Ports:
        return QStringLiteral("ports");
    case Command::Send:
        return QStringLiteral("send");
    case Command::Play:
        return QStringLiteral("play");
    case Command::Check:
        return QStringLiteral("check");
    case Command::Show:
        return QStringLiteral("show");
    case Command::Help:
    case Command::Version:
        break;
    }
    return {};
}

std::variant<Plan, UsageError> parseCommandLine(const QStringList& arguments,
                                                const QString& portFromEnvironment) {
    Plan plan;
    if (arguments.isEmpty())
        return UsageError{QStringLiteral("aucune commande") + SeeHelp};
    const QString& first = arguments.front();
    if (first == u"--help" || first == u"-h")
        return plan;
    if (first == u"--version") {
        plan.command = Command::Version;
        return plan;
    }
    const auto command = commandNamed(first);
    if (!command) {
        return UsageError{(first.startsWith(u'-')
                               ? QStringLiteral("option « %1 » inconnue avant la commande")
                               : QStringLiteral("commande « %1 » inconnue"))
                              .arg(first) +
                          SeeHelp};
    }
    plan.command = *command;
    const QStringList known = optionsOf(*command);
    Parser parser(plan);
    QStringList operands;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            operands << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == u"--help" || argument == u"-h") {
            plan = Plan{};
            plan.helpFor = *command;
            return plan;
        }
        if (argument == u"-p")
            argument = QStringLiteral("--port");
        QString value;
        bool valueAttached = false;
        if (const auto equals = argument.indexOf(u'='); argument.startsWith(u"--") && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            valueAttached = true;
        }
        if (!known.contains(argument)) {
            return UsageError{
                QStringLiteral("option « %1 » inconnue pour « %2 »").arg(argument, first) +
                seeCommandHelp(*command)};
        }
        if (isFlag(argument)) {
            if (valueAttached)
                return UsageError{QStringLiteral("%1 ne prend pas de valeur").arg(argument)};
        } else if (!valueAttached) {
            if (i + 1 >= arguments.size())
                return UsageError{QStringLiteral("%1 demande une valeur").arg(argument) +
                                  seeCommandHelp(*command)};
            value = arguments[++i];
        }
        if (auto error = parser.apply(argument, value))
            return UsageError{*error};
    }

    switch (plan.command) {
    case Command::Ports:
        if (!operands.isEmpty())
            return UsageError{
                QStringLiteral("« ports » ne prend pas d'argument (« %1 »)").arg(operands.front())};
        return plan;
    case Command::Send:
        if (operands.isEmpty())
            return UsageError{QStringLiteral("« send » demande au moins une valeur") +
                              seeCommandHelp(plan.command)};
        for (const QString& operand : operands) {
            const auto value = parseValueArgument(operand);
            if (!value)
                return UsageError{Parser::valueError(operand)};
            plan.values << *value;
        }
        break;
    case Command::Play:
    case Command::Show:
        if (operands.size() != 1)
            return UsageError{
                QStringLiteral("« %1 » demande un seul fichier").arg(commandName(plan.command)) +
                seeCommandHelp(plan.command)};
        plan.files = operands;
        break;
    case Command::Check:
        if (operands.isEmpty())
            return UsageError{QStringLiteral("« check » demande au moins un fichier") +
                              seeCommandHelp(plan.command)};
        plan.files = operands;
        break;
    default:
        break;
    }

    if (plan.command == Command::Play) {
        if (plan.loop && parser.repeatGiven())
            return UsageError{QStringLiteral("--repeat et --loop s'excluent : choisissez l'un "
                                             "ou l'autre")};
        if (plan.from && plan.to && *plan.from > *plan.to)
            return UsageError{
                QStringLiteral("--from %1 est après --to %2").arg(*plan.from).arg(*plan.to)};
    }
    if (plan.command == Command::Send || plan.command == Command::Play) {
        if (!parser.portGiven()) {
            if (portFromEnvironment.isEmpty())
                return UsageError{QStringLiteral(
                    "aucun port : donnez --port CHEMIN ou la variable ONDAVEL_PORT ; "
                    "« ondavel-cli ports » liste les ports série")};
            plan.line.port = portFromEnvironment;
        }
        // Termios has one "two stop bits" flag: 1.5 exists only in a 5-bit word, 2 only above.
        if (!toQtStopBits(plan.line.stopBits, plan.line.dataBits)) {
            return UsageError{plan.line.stopBits == StopBits::OneAndHalf
                                  ? QStringLiteral("--stop-bits 1.5 ne va qu'avec --data-bits 5")
                                  : QStringLiteral("--stop-bits 2 ne va pas avec --data-bits 5 "
                                                   "(prenez 1.5)")};
        }
    }
    if (plan.command == Command::Play) {
        if (auto error = stepTooShort(plan))
            return UsageError{*error};
    }
    return plan;
}
