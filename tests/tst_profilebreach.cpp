// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the board holds that a new profile forbids, and what would end it, before the profile is
// put in force.
#include "core/ProfileBreach.h"

#include <QStringList>
#include <QTest>

namespace {

using std::chrono::milliseconds;

// Voie 1 and 2 interlocked, Voie 8, 9 and 10 too; Voie 3 may stay on 2000 ms, Voie 4 500 ms.
BoardProfile benchProfile(std::optional<OutputValue> safeValue) {
    BoardProfile profile;
    // Bit n - 1 of a mask stands for Voie n, so 0x003 is Voie 1 and 2 and 0x380 is Voie 8 to 10.
    // The maxima are indexed the same way, from 0.
    profile.groups = {{QStringLiteral("moteur"), 0x003}, {QStringLiteral("vannes"), 0x380}};
    profile.maxOnTime[2] = 2000;
    profile.maxOnTime[3] = 500;
    profile.safeValue = safeValue;
    return profile;
}

// Each output of `value` on for `on` (Voie 3 and Voie 4 as given apart).
OnTimes onTimes(OutputValue value, milliseconds on, milliseconds voie3 = {},
                milliseconds voie4 = {}) {
    OnTimes times;
    // Channels count from 1 and the array from 0. An output that is off in the value gets no time
    // written, whatever the arguments say.
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel)
        if (value & BoardProfile::bitOf(channel))
            times[std::size_t(channel - 1)] = channel == 3 ? voie3 : channel == 4 ? voie4 : on;
    return times;
}

} // namespace

class ProfileBreachTest : public QObject {
    Q_OBJECT
private slots:
    void breaches_data();
    void breaches();
    void onTimesFollowTheFrames();
};

void ProfileBreachTest::breaches_data() {
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("voie3OnMs");
    QTest::addColumn<int>("voie4OnMs");
    QTest::addColumn<int>("safeValue"); // -1: none
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("lastLine"); // of the question

    // 0x005 is Voie 1 and Voie 3: one output of the motor group, and 1999 ms is still under the
    // 2000 ms maximum.
    QTest::newRow("nothing broken")
        << 0x005 << 1999 << 0 << 0x000 << QStringList{} << 0x000 << QString();
    QTest::newRow("both motor relays on, the safe value ends it")
        << 0x003 << 0 << 0 << 0x000 << QStringList{"Voie 1 et Voie 2 sont du même groupe"} << 0x000
        << "Envoyer la valeur de repli (000) avant d'appliquer ses règles ?";
    // Only the outputs in breach are cleared: 0x381 without 0x380 leaves 0x001, so Voie 1 stays
    // on.
    QTest::newRow("three of a group, without a safe value: the group off, the rest kept")
        << 0x381 << 0 << 0 << -1 << QStringList{"Voie 8, Voie 9 et Voie 10 sont du même groupe"}
        << 0x001
        << "Envoyer la valeur 001 pour éteindre Voie 8, Voie 9 et Voie 10 avant d'appliquer ses "
           "règles ?";
    // Reaching the maximum is already a breach: 2000 of 2000 ms counts, 499 of 500 ms does not.
    // The safe value then replaces the whole board value, so Voie 4 goes off too and Voie 5 comes
    // on.
    QTest::newRow("a heater on past its maximum, at its very maximum, and one not yet")
        << 0x00C << 2000 << 499 << 0x010
        << QStringList{"Voie 3 allumée depuis 2000 ms, sa durée maximale est de 2000 ms"} << 0x010
        << "Envoyer la valeur de repli (010) avant d'appliquer ses règles ?";
    // 0x08F is Voie 1 to 4 and Voie 8. Voie 8 is alone in its group and has no maximum, so
    // clearing 0x00F leaves it on as 0x080.
    QTest::newRow("groups first, then the maxima by channel")
        << 0x08F << 2500 << 600 << -1
        << QStringList{"Voie 1 et Voie 2 sont du même groupe",
                       "Voie 3 allumée depuis 2500 ms, sa durée maximale est de 2000 ms",
                       "Voie 4 allumée depuis 600 ms, sa durée maximale est de 500 ms"}
        << 0x080
        << "Envoyer la valeur 080 pour éteindre Voie 1, Voie 2, Voie 3 et Voie 4 avant "
           "d'appliquer ses règles ?";
}

void ProfileBreachTest::breaches() {
    QFETCH(int, board);
    QFETCH(int, voie3OnMs);
    QFETCH(int, voie4OnMs);
    QFETCH(int, safeValue);
    QFETCH(QStringList, texts);
    QFETCH(int, ending);
    QFETCH(QString, lastLine);

    const BoardProfile profile =
        benchProfile(safeValue < 0 ? std::nullopt : std::optional(OutputValue(safeValue)));
    const auto value = OutputValue(board);
    // Outputs other than Voie 3 and 4 get a full minute, far past both maxima, to show that an
    // output without a maximum is not reported for its time.
    const std::vector<ProfileBreach> found = profileBreaches(
        profile, value,
        onTimes(value, milliseconds(60000), milliseconds(voie3OnMs), milliseconds(voie4OnMs)));
    QStringList foundTexts;
    for (const ProfileBreach& breach : found)
        foundTexts << breach.text;
    QCOMPARE(foundTexts, texts);
    // With no breach there is nothing to ask, so the row's ending value and last line are not
    // compared.
    if (found.empty())
        return;
    QCOMPARE(int(valueEndingBreaches(profile, value, found)), ending);
    const QStringList question = profileBreachQuestion(profile, value, found).split(u'\n');
    QCOMPARE(question.first(),
             QStringLiteral("Les sorties de la carte ne respectent pas ce profil :"));
    // The breaches stand in the question between its heading and its closing line, one per line,
    // in the order they were found.
    QCOMPARE(question.mid(1, texts.size()), texts);
    QCOMPARE(question.last(), lastLine);
}

// An output counts from the frame that turned it on, kept on by the frames after it; an output
// whose state is unknown (no frame since the port opened) is not counted at all.
void ProfileBreachTest::onTimesFollowTheFrames() {
    using Clock = OutputsOnSince::Clock;
    // The times are handed in by the test, so seconds of play are checked without waiting.
    const Clock::time_point t0{};
    OutputsOnSince seen;
    QCOMPARE(seen.value(), std::nullopt);
    QCOMPARE(seen.onFor(t0 + milliseconds(10)), OnTimes{});

    // Voie 3 is on in all three frames and counts from the first, 3000 ms at the reading. Voie 1
    // comes on at 1000 ms and is off again at 1500 ms, so it has no time. Voie 2 comes on at 1500
    // ms and has 1500 ms.
    seen.frameSent(0x004, t0);
    seen.frameSent(0x005, t0 + milliseconds(1000));
    seen.frameSent(0x006, t0 + milliseconds(1500));
    QCOMPARE(seen.value(), OutputValue(0x006));
    OnTimes expected;
    expected[1] = milliseconds(1500);
    expected[2] = milliseconds(3000);
    QCOMPARE(seen.onFor(t0 + milliseconds(3000)), expected);

    // After this the outputs are unknown again, as before the first frame, and the times gathered
    // so far no longer count.
    seen.forget();
    QCOMPARE(seen.value(), std::nullopt);
    QCOMPARE(seen.onFor(t0 + milliseconds(3000)), OnTimes{});
}

QTEST_GUILESS_MAIN(ProfileBreachTest)
#include "tst_profilebreach.moc"
