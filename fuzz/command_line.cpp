// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli's command line: the arguments, NUL-separated byte strings, give a checked plan or
// a usage error with its message, never a crash; and what a plan holds, written back as
// arguments, gives the same plan.
#include "FuzzInput.h"
#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "core/LocalText.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <variant>

namespace {

QStringList argumentsOf(const std::uint8_t* data, std::size_t size) {
    QStringList arguments;
    for (const QByteArray& bytes :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0')) {
        arguments << fromLocalBytes(bytes);
        FuzzInput::expect(toLocalBytes(arguments.back()) == bytes, "an argument's bytes come back");
    }
    return arguments;
}

// The plan's values and numbers as a command line of their own.
QStringList rewritten(const Plan& plan) {
    QStringList arguments{QString::fromLatin1(plan.command->name)};
    if (plan.command->opensPort)
        arguments << QStringLiteral("--port") << plan.line.port;
    if (optionOf(*plan.command, u"--step"))
        arguments << QStringLiteral("--step") << QString::number(plan.stepMs);
    if (plan.finalValue)
        arguments << QStringLiteral("--final") << outputValueText(*plan.finalValue);
    arguments << QStringLiteral("--");
    for (OutputValue value : plan.values)
        arguments << outputValueText(value);
    arguments << plan.files;
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = parseCommandLine(argumentsOf(data, size), QStringLiteral("/dev/null"));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        FuzzInput::expect(!usage->message.isEmpty(), "a usage error says why");
        return 0;
    }
    const Plan& plan = std::get<Plan>(parsed);
    if (plan.action != Plan::Action::Run)
        return 0;
    FuzzInput::expect(plan.command != nullptr, "a command to run");
    // A step too short for the line settings is refused with them; the rewritten line keeps the
    // default settings, so its step is checked only where the first one was.
    if (plan.command->opensPort && plan.line != PortSettings{.port = plan.line.port})
        return 0;
    const auto again = parseCommandLine(rewritten(plan), QString());
    FuzzInput::expect(std::holds_alternative<Plan>(again), "a plan's own line is taken");
    const Plan& same = std::get<Plan>(again);
    FuzzInput::expect(same.command == plan.command, "command");
    FuzzInput::expect(same.values == plan.values, "values");
    FuzzInput::expect(same.files == plan.files, "files");
    FuzzInput::expect(same.stepMs == plan.stepMs, "step");
    FuzzInput::expect(same.finalValue == plan.finalValue, "final value");
    return 0;
}
