// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The bash completion and the man page of ondavel-cli against its command table: every command
// and every option it takes, with their choices, is completed and documented.
#include "TestFiles.h"
#include "cli/CommandTable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QString manText(QString text) {
    return text.replace(u'-', QStringLiteral("\\-"));
}

QString choicesOf(const Option& option, QChar separator) {
    return option.choices ? option.choices().join(separator) : QString();
}

// The words the completion offers after `command`, its line settings spelt out.
QStringList completedOptions(const QString& completion, const QString& command) {
    const auto value = [&](const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::MultilineOption)
            .match(completion)
            .captured(1);
    };
    QString options = value(
        QStringLiteral("^\\s*%1\\) options=\"([^\"]*)\"").arg(QRegularExpression::escape(command)));
    options.replace(QStringLiteral("$line_options"),
                    value(QStringLiteral("local line_options=\"([^\"]*)\"")));
    return options.split(u' ', Qt::SkipEmptyParts);
}

// The man page's synopsis of one command, up to the next.
QString synopsisOf(const QString& man, const QString& command) {
    const QString start = QStringLiteral(".B ondavel\\-cli %1\n").arg(manText(command));
    const qsizetype from = man.indexOf(start);
    if (from < 0)
        return {};
    return man.mid(from, man.indexOf(QStringLiteral("\n.br\n"), from) - from);
}

} // namespace

class CliDocsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void optionDocumented_data();
    void optionDocumented();
    void commandDocumented_data();
    void commandDocumented();
    void completionOffers_data();
    void completionOffers();
    void jsonExamplesKeepTheirQuotes_data();
    void jsonExamplesKeepTheirQuotes();

private:
    QString completion_;
    QString man_;
};

void CliDocsTest::initTestCase() {
    completion_ =
        QString::fromUtf8(readAll(QStringLiteral(ONDAVEL_DATA "/bash-completion/ondavel-cli")));
    man_ = QString::fromUtf8(readAll(QStringLiteral(ONDAVEL_DATA "/man/ondavel-cli.1.in")));
}

void CliDocsTest::optionDocumented_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("choices");

    for (const Command& command : commands()) {
        std::vector<const OptionUse*> uses;
        for (const OptionUse& use : command.options)
            uses.push_back(&use);
        if (command.opensPort)
            for (const OptionUse& use : lineOptions())
                uses.push_back(&use);
        for (const OptionUse* use : uses) {
            const Option& option = use->option;
            QTest::addRow("%s %s", command.name, option.name)
                << QString::fromLatin1(command.name) << QString::fromLatin1(option.name)
                << (option.shortName ? QStringLiteral("-%1").arg(QLatin1Char(option.shortName))
                                     : QString())
                << choicesOf(option, u' ');
        }
    }
}

void CliDocsTest::optionDocumented() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(QString, choices);

    const QStringList completed = completedOptions(completion_, command);
    QVERIFY2(completed.contains(name), qPrintable(completed.join(u' ')));
    if (!shortName.isEmpty())
        QVERIFY2(completed.contains(shortName), qPrintable(completed.join(u' ')));
    QVERIFY2(man_.contains(manText(name)), qPrintable(manText(name)));
    if (!shortName.isEmpty())
        QVERIFY(man_.contains(manText(shortName) + QStringLiteral(" \", \" ") + manText(name)));

    if (choices.isEmpty())
        return;
    // Completed after the option, and listed beside it in the man page.
    const QRegularExpression completedChoices(
        QStringLiteral("(^|[ |])%1( \\|[^\\n]*)?\\)\\n\\s*COMPREPLY=\\(\\$\\(compgen -W \"%2\"")
            .arg(QRegularExpression::escape(name), QRegularExpression::escape(choices)),
        QRegularExpression::MultilineOption);
    QVERIFY2(completedChoices.match(completion_).hasMatch(), qPrintable(choices));
    const QString documented =
        manText(name) + QStringLiteral(" \" ") + QString(choices).replace(u' ', u'|');
    QVERIFY2(man_.contains(documented), qPrintable(documented));
}

void CliDocsTest::commandDocumented_data() {
    QTest::addColumn<QString>("command");
    for (const Command& command : commands())
        QTest::newRow(command.name) << QString::fromLatin1(command.name);
}

void CliDocsTest::commandDocumented() {
    QFETCH(QString, command);
    const Command& described = *commandNamed(command);

    // Offered as a command, and its help once it is given.
    const QRegularExpression commandCase(
        QStringLiteral("^\\s*([a-z]+ \\| )*%1( \\| [a-z]+)*\\)$").arg(command),
        QRegularExpression::MultilineOption);
    QVERIFY(commandCase.match(completion_).hasMatch());
    QVERIFY(completedOptions(completion_, command).contains(QStringLiteral("--help")));

    // Its synopsis names its own options, and the line settings when it opens the port.
    const QString synopsis = synopsisOf(man_, command);
    QVERIFY2(!synopsis.isEmpty(), "no synopsis");
    for (const OptionUse& use : described.options)
        QVERIFY2(synopsis.contains(manText(QLatin1String(use.option.name))), use.option.name);
    QCOMPARE(synopsis.contains(QStringLiteral("RÉGLAGES")), described.opensPort);
    QVERIFY(man_.contains(QStringLiteral(".TP\n.B %1\n").arg(command)));
}

void CliDocsTest::completionOffers_data() {
    QTest::addColumn<QString>("line"); // up to the cursor
    QTest::addColumn<QString>("offered");

    QTest::newRow("commands first") << "ondavel-cli p"
                                    << "ports play";
    QTest::newRow("no option before the command") << "ondavel-cli --po"
                                                  << "";
    QTest::newRow("no value before the command") << "ondavel-cli --parity="
                                                 << "";
    QTest::newRow("an option before the command is not taken")
        << "ondavel-cli --parity "
        << "ports send play session state check show --help --version";
    QTest::newRow("an option's value after a space") << "ondavel-cli play --parity o"
                                                     << "odd";
    QTest::newRow("an option's value after =") << "ondavel-cli send --flow="
                                               << "none hardware software";
    QTest::newRow("a flag takes no value") << "ondavel-cli play --verbose="
                                           << "";
    QTest::newRow("the command's options") << "ondavel-cli play --dr"
                                           << "--dry-run";
}

// What bash's completion offers, run as the shell runs it on a Tab at the end of `line`.
void CliDocsTest::completionOffers() {
    QFETCH(QString, line);
    QFETCH(QString, offered);
    const QString framework = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFile::exists(framework))
        QSKIP("bash-completion is not installed");

    const QString script =
        QStringLiteral("source \"$1\"; source \"$2\"\n"
                       "COMP_LINE=$3; COMP_POINT=${#COMP_LINE}\n"
                       // The shell's own split of the line, '=' a word of its own.
                       "COMP_WORDS=($(printf '%s' \"$COMP_LINE\" | sed 's/=/ = /g'))\n"
                       "[[ $COMP_LINE == *[\\ =] ]] && COMP_WORDS+=('')\n"
                       "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                       "_ondavel_cli; printf '%s\\n' \"${COMPREPLY[*]-}\"\n");
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), script, QStringLiteral("bash"), framework,
                QStringLiteral(ONDAVEL_DATA "/bash-completion/ondavel-cli"), line});
    QVERIFY(bash.waitForFinished());
    QCOMPARE(bash.readAllStandardError(), QByteArray());
    QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), offered);
}

void CliDocsTest::jsonExamplesKeepTheirQuotes_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("ondavel-cli") << "ondavel-cli.1.in";
    QTest::newRow("ondavel-mqtt") << "ondavel-mqtt.1.in";
}

// On a macro line (.B, .BR ...) roff takes double quotes as the grouping of its arguments and
// drops them, so that a JSON example shown there cannot be copied: examples go on text lines,
// in \fB...\fP where they are bold.
void CliDocsTest::jsonExamplesKeepTheirQuotes() {
    QFETCH(QString, page);
    const QString man = QString::fromUtf8(readAll(QStringLiteral(ONDAVEL_DATA "/man/") + page));
    QVERIFY(!man.isEmpty());
    for (const QString& line : man.split(u'\n')) {
        if (line.startsWith(u'.') && !line.startsWith(u".\\\"") && line.contains(u'{'))
            QFAIL(qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(CliDocsTest)
#include "tst_cli_docs.moc"
