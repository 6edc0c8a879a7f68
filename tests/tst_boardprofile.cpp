// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board profile file: what a valid one gives, each bad line named with what is wrong, the
// text the program writes, and the file on disk.
#include "TestFiles.h"
#include "core/BoardProfile.h"
#include "core/BoardProfileInUse.h"
#include "core/LocalText.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The example a user starts from: two motor relays interlocked, a heater limited to 2 s.
const QByteArray Example = "[voies]\n"
                           "1=Moteur avant\n"
                           "2=Moteur arrière\n"
                           "3=Chauffage\n"
                           "[groupes]\n"
                           "moteur=1,2\n"
                           "[securite]\n"
                           "temps_mort=50\n"
                           "duree_max_3=2000\n"
                           "depart=000\n"
                           "repli=000\n";

// The profile that Example must give. Names and on-times are indexed from 0, so `names[0]` belongs
// to Voie 1, while a group is a mask with Voie 1 in bit 0: 0x003 is channels 1 and 2. The dead
// time is left at its default, which has to equal the 50 ms written in Example.
BoardProfile exampleProfile() {
    BoardProfile profile;
    profile.names[0] = QStringLiteral("Moteur avant");
    profile.names[1] = QStringLiteral("Moteur arrière");
    profile.names[2] = QStringLiteral("Chauffage");
    profile.groups = {{QStringLiteral("moteur"), 0x003}};
    profile.maxOnTime[2] = 2000;
    // Zero is a value given, not the absence of one: it is written as `depart=000`, while a
    // profile without a start value writes no such line.
    profile.startValue = 0;
    profile.safeValue = 0;
    return profile;
}

} // namespace

// Most tests here go through whole values: bytes into `readBoardProfile`, then the profile or the
// fault's full French text compared with what the row expects. A change to a message or a default
// therefore shows up in these tables. `fileOnDisk` adds the loading and saving around that reader.
class BoardProfileTest : public QObject {
    Q_OBJECT
private slots:
    void validFiles_data();
    void validFiles();
    void badLines_data();
    void badLines();
    void writtenTextReadsBack_data();
    void writtenTextReadsBack();
    void namesAsTyped_data();
    void namesAsTyped();
    void channelsByNumberOrName();
    void fileOnDisk();
    void namesInTexts_data();
    void namesInTexts();
};

void BoardProfileTest::validFiles_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<BoardProfile>("expected");

    QTest::newRow("the example") << Example << exampleProfile();
    // An empty text is a valid profile rather than a fault, the same as one whose sections are all
    // empty.
    QTest::newRow("empty file: changes nothing") << QByteArray() << BoardProfile();
    QTest::newRow("empty sections")
        << QByteArray("[voies]\n[groupes]\n[securite]\n") << BoardProfile();

    // As editors write it: a byte order mark, CRLF, comments, spaces around keys and values,
    // the sections in any order, a value as ondavel-cli send takes it.
    BoardProfile loose;
    // Index 9 is Voie 10, the last channel.
    loose.names[9] = QStringLiteral("Lampe");
    // 0x210 has bits 4 and 9 set, which are channels 5 and 10; 0x00C has bits 2 and 3, channels 3
    // and 4.
    loose.groups = {{QStringLiteral("pompe A"), 0x210}, {QStringLiteral("v-2_b"), 0x00C}};
    // A dead time of 0 is set here because it differs from the default: a reader that ignored the
    // line would be caught.
    loose.deadTime = 0;
    loose.startValue = 0x200;
    // Written in the file as ten binary digits with Voie 10 first, `0000000101`, so bits 0 and 2:
    // channels 1 and 3.
    loose.safeValue = 0x005;
    // `4=` leaves channel 4 without a name and is no fault. The last line has no line ending, and
    // must be read all the same.
    QTest::newRow("loose writing") << QByteArray("\xEF\xBB\xBF; profil du banc\r\n"
                                                 "[securite]\r\n"
                                                 "  temps_mort = 0 \r\n"
                                                 "depart=0x200\r\n"
                                                 "repli=0000000101\r\n"
                                                 "# les voies\r\n"
                                                 "[ voies ]\r\n"
                                                 "10 =  Lampe \r\n"
                                                 "4=\r\n"
                                                 "\r\n"
                                                 "[groupes]\r\n"
                                                 "pompe A = 5 , 10\r\n"
                                                 "v-2_b=3,4")
                                   << loose;

    // Groups may come after the values that must respect them.
    BoardProfile late;
    // Only one channel of the group is on, so the value is allowed; the group is read after it, so
    // the check has to wait for the end of the text.
    late.startValue = 0x001;
    late.groups = {{QStringLiteral("g"), 0x003}};
    QTest::newRow("start value before its group")
        << QByteArray("[securite]\ndepart=001\n[groupes]\ng=1,2\n") << late;

    // This character takes four bytes in UTF-8 and two units in a QString, so it has to pass the
    // name checks as one character, not as two odd halves.
    BoardProfile bulb;
    bulb.names[4] = QStringLiteral("Lampe \U0001F4A1");
    QTest::newRow("a name beyond the basic plane")
        << QByteArray("[voies]\n5=Lampe \xf0\x9f\x92\xa1\n") << bulb;

    // Each limit is itself allowed. The name is 24 characters but 48 bytes long, so the length
    // must be counted after decoding, and the figures in the text hold the two constants to
    // 86400000 and 60000.
    BoardProfile longest;
    longest.names[0] = QString(24, QChar(u'é'));
    longest.maxOnTime[9] = BoardProfile::MaxOnTimeLimit;
    longest.deadTime = BoardProfile::MaxDeadTime;
    QTest::newRow("limits") << QByteArray("[voies]\n1=" + QString(24, QChar(u'é')).toUtf8() +
                                          "\n[securite]\nduree_max_10=86400000\n"
                                          "temps_mort=60000\n")
                            << longest;
}

void BoardProfileTest::validFiles() {
    QFETCH(QByteArray, text);
    QFETCH(BoardProfile, expected);
    const ProfileReading reading = readBoardProfile(text);
    // The fault is read only when there is one, as the message may be built even when the check
    // passes.
    QVERIFY2(!reading.fault, qPrintable(reading.fault ? reading.fault->text() : QString()));
    QCOMPARE(reading.profile, expected);
    // `isEmpty` must agree with equality to a default profile, in both directions, over every row.
    QCOMPARE(reading.profile.isEmpty(), expected == BoardProfile());
}

void BoardProfileTest::badLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault");

    const QByteArray voies = "[voies]\n";
    const QByteArray groupes = "[groupes]\n";
    const QByteArray securite = "[securite]\n";
    QTest::newRow("channel 11") << QByteArray(voies + "1=a\n2=b\n3=c\n4=d\n5=e\n11=f\n")
                                << "ligne 7 : la voie 11 n'existe pas (1 à 10)";
    QTest::newRow("channel 0") << QByteArray(voies + "0=a\n")
                               << "ligne 2 : la voie 0 n'existe pas (1 à 10)";
    QTest::newRow("unknown key in voies")
        << QByteArray(voies + "un=a\n")
        << "ligne 2 : clé « un » inconnue dans [voies] : un numéro de voie (1 à 10)";
    QTest::newRow("unknown section") << QByteArray(voies + "[voie]\n1=a\n")
                                     << "ligne 2 : section [voie] inconnue (voies, groupes ou "
                                        "securite)";
    QTest::newRow("section unclosed")
        << QByteArray("[voies\n") << "ligne 1 : « [voies » : le crochet fermant manque";
    QTest::newRow("key before any section")
        << QByteArray("; x\n1=a\n")
        << "ligne 2 : « 1 » vient avant toute section ([voies], [groupes] ou [securite])";
    QTest::newRow("line without =")
        << QByteArray(voies + "Moteur\n")
        << "ligne 2 : « Moteur » n'est ni une section [nom], ni une clé=valeur, ni un commentaire";
    // One character more than the longest name accepted in the "limits" row above.
    QTest::newRow("name 25 characters")
        << QByteArray(voies + "1=" + QByteArray(25, 'x') + "\n")
        << "ligne 2 : voie 1 : le nom « xxxxxxxxxxxxxxxxxxxxxxxxx » dépasse 24 caractères";
    QTest::newRow("name with a control character")
        << QByteArray(voies + "1=Mo\x1b[2Jteur\n")
        << "ligne 2 : voie 1 : le nom contient un caractère de contrôle ou invisible";
    // The bytes C2 9B are valid UTF-8 for U+009B, so this is refused for what the character is,
    // not for its encoding.
    QTest::newRow("name with a C1 control character")
        << QByteArray(voies + "1=Mo\xc2\x9bteur\n")
        << "ligne 2 : voie 1 : le nom contient un caractère de contrôle ou invisible";
    // U+202E would make the rest of the name display in reverse order, so it is refused along with
    // the control characters.
    QTest::newRow("name with a right-to-left override")
        << QByteArray(voies + "1=Moteur \xe2\x80\xae"
                              "tnava\n")
        << "ligne 2 : voie 1 : le nom contient un caractère de contrôle ou invisible";
    // `channelOf` takes either a number or a name, so a channel called "2" would leave it unclear
    // which channel is meant.
    QTest::newRow("name that is a number") << QByteArray(voies + "1=2\n")
                                           << "ligne 2 : voie 1 : le nom « 2 » se confondrait avec "
                                              "un numéro de voie";
    // Names are compared without regard to case, as `channelOf` also looks them up.
    QTest::newRow("name twice") << QByteArray(voies + "1=Lampe\n2=lampe\n")
                                << "ligne 3 : le nom « lampe » est déjà celui de la voie 1";
    // `01` is read as channel 1, so the repeat is found by channel and not by the spelling of the
    // key.
    QTest::newRow("channel named twice") << QByteArray(voies + "1=a\n01=b\n")
                                         << "ligne 3 : le nom de la voie 1 est déjà donné "
                                            "ligne 2";
    // E9 is "é" in Latin-1, but in UTF-8 it opens a longer sequence that the line ending cuts
    // short.
    QTest::newRow("not UTF-8") << QByteArray(voies + "1=caf\xe9\n")
                               << "ligne 2 : le texte n'est pas de l'UTF-8";
    // A channel belongs to at most one group, which is what lets `groupOf` answer with a single
    // one. The message points back to the line of the first.
    QTest::newRow("channel in two groups")
        << QByteArray(groupes + "moteur=1,2\nvanne=3,2\n")
        << "ligne 3 : la voie 2 est déjà dans le groupe « moteur » (ligne 2)";
    QTest::newRow("channel twice in a group")
        << QByteArray(groupes + "g=1,1\n") << "ligne 2 : la voie 1 est donnée deux fois";
    QTest::newRow("group channel 11")
        << QByteArray(groupes + "g=1,11\n") << "ligne 2 : la voie 11 n'existe pas (1 à 10)";
    // Groups take channel numbers only, even though `channelOf` accepts names elsewhere.
    QTest::newRow("group with a name for a channel")
        << QByteArray(groupes + "g=1,Moteur\n")
        << "ligne 2 : « Moteur » n'est pas un numéro de voie (1 à 10)";
    // The gap between two commas is an item, quoted as empty; it is not skipped to leave a valid
    // group of 1 and 2.
    QTest::newRow("group empty item") << QByteArray(groupes + "g=1,,2\n")
                                      << "ligne 2 : «  » n'est pas un numéro de voie (1 à 10)";
    QTest::newRow("group of one") << QByteArray(groupes + "g=3\n")
                                  << "ligne 2 : le groupe « g » doit compter au moins deux voies";
    // Group names, like channel names, are the same whatever their case.
    QTest::newRow("group twice") << QByteArray(groupes + "g=1,2\nG=3,4\n")
                                 << "ligne 3 : le groupe « G » est déjà donné ligne 2";
    QTest::newRow("group name with a dot")
        << QByteArray(groupes + "a.b=1,2\n")
        << "ligne 2 : nom de groupe « a.b » non valide : lettres, chiffres, espaces, _ et -, "
           "24 caractères au plus";
    QTest::newRow("dead time negative")
        << QByteArray(securite + "temps_mort=-5\n")
        << "ligne 2 : temps_mort « -5 » non valide : un nombre entier de millisecondes de 0 à "
           "60000";
    QTest::newRow("dead time too long")
        << QByteArray(securite + "temps_mort=60001\n")
        << "ligne 2 : temps_mort « 60001 » non valide : un nombre entier de millisecondes de 0 "
           "à 60000";
    QTest::newRow("dead time twice") << QByteArray(securite + "temps_mort=5\ntemps_mort=6\n")
                                     << "ligne 3 : temps_mort est déjà donné ligne 2";
    // Unlike the dead time, which may be 0, a maximum on-time starts at 1 ms.
    QTest::newRow("max on-time zero")
        << QByteArray(securite + "duree_max_3=0\n")
        << "ligne 2 : duree_max_3 « 0 » non valide : un nombre entier de millisecondes de 1 à "
           "86400000";
    QTest::newRow("max on-time in seconds")
        << QByteArray(securite + "duree_max_3=2s\n")
        << "ligne 2 : duree_max_3 « 2s » non valide : un nombre entier de millisecondes de 1 à "
           "86400000";
    QTest::newRow("max on-time channel 11") << QByteArray(securite + "duree_max_11=5\n")
                                            << "ligne 2 : la voie 11 n'existe pas (1 à 10)";
    QTest::newRow("unknown key in securite")
        << QByteArray(securite + "tempsmort=5\n")
        << "ligne 2 : clé « tempsmort » inconnue dans [securite] (temps_mort, duree_max_1 à "
           "duree_max_10, depart, repli)";
    // The value is read as hexadecimal: 400 is 1024, the first beyond 3FF, the ten outputs all on.
    QTest::newRow("start value out of range")
        << QByteArray(securite + "depart=400\n")
        << "ligne 2 : depart : valeur « 400 » non valide : de 0 à 3FF en hexadécimal, ou dix "
           "chiffres 0 ou 1 (Voie 10 en tête)";
    QTest::newRow("safe value empty")
        << QByteArray(securite + "repli=\n")
        << "ligne 2 : repli : valeur «  » non valide : de 0 à 3FF en hexadécimal, ou dix "
           "chiffres 0 ou 1 (Voie 10 en tête)";
    QTest::newRow("safe value breaks a group given later")
        << QByteArray(securite + "repli=003\n" + groupes + "moteur=2,1\n")
        << "ligne 2 : repli : Voie 1 et Voie 2 sont du même groupe";
    // The first fault of the file is the one given, whichever was found first.
    QTest::newRow("start value fault before a later one")
        << QByteArray(securite + "depart=300\n" + groupes + "m=9,10\n[x]\n")
        << "ligne 2 : depart : Voie 9 et Voie 10 sont du même groupe";
    // Found by the fuzz target: a value given again must not move the first one's line.
    QTest::newRow("start value given twice, the first breaking a group")
        << QByteArray(securite + "depart=00D\n" + groupes + "moteur=1,3\n" + securite +
                      "x\ndepart=001\n")
        << "ligne 2 : depart : Voie 1 et Voie 3 sont du même groupe";
    QTest::newRow("a quoted control character is shown as its code")
        << QByteArray(voies + "\x1b]0;x\x07=a\n")
        << "ligne 2 : clé « \\x1b]0;x\\x07 » inconnue dans [voies] : un numéro de voie (1 à 10)";
    // The literal is split because `b` is a hexadecimal digit: joined, it would be taken into the
    // escape before it.
    QTest::newRow("a quoted invisible character too")
        << QByteArray(voies + "a\xe2\x80\xae"
                              "b=x\n")
        << "ligne 2 : clé « a\\u202eb » inconnue dans [voies] : un numéro de voie (1 à 10)";
}

void BoardProfileTest::badLines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    const ProfileReading reading = readBoardProfile(text);
    // Stops the test before the next line reads a fault that is not there.
    QVERIFY(reading.fault);
    QCOMPARE(reading.fault->text(), fault);
    // Nothing of a refused file is taken, not even its good lines.
    QCOMPARE(reading.profile, BoardProfile());
}

void BoardProfileTest::writtenTextReadsBack_data() {
    QTest::addColumn<BoardProfile>("profile");
    QTest::addColumn<QByteArray>("text");

    // The three sections and the dead time are written even for an empty profile, while start
    // value, safe value and on-times appear only when set. Reading this text must give an empty
    // profile again, so 50 has to stay the default.
    QTest::newRow("empty") << BoardProfile()
                           << QByteArray("[voies]\n\n[groupes]\n\n[securite]\ntemps_mort=50\n");
    BoardProfile example = exampleProfile();
    // 0x300 has bits 8 and 9 set, written back as channels 9 and 10.
    example.groups.push_back({QStringLiteral("vannes"), 0x300});
    // 0x104 turns on channels 3 and 9. Channel 9 is the only one of its group, so the text can be
    // read back without a fault.
    example.startValue = 0x104;
    QTest::newRow("example") << example
                             << QByteArray("[voies]\n1=Moteur avant\n2=Moteur arrière\n"
                                           "3=Chauffage\n\n[groupes]\nmoteur=1,2\nvannes=9,10\n\n"
                                           "[securite]\ntemps_mort=50\nduree_max_3=2000\n"
                                           "depart=104\nrepli=000\n");
}

void BoardProfileTest::writtenTextReadsBack() {
    QFETCH(BoardProfile, profile);
    QFETCH(QByteArray, text);
    // Byte for byte, including order and blank lines; the reading below then starts from this same
    // text, so the two together prove the round trip.
    QCOMPARE(boardProfileText(profile), text);
    const ProfileReading reading = readBoardProfile(text);
    QVERIFY(!reading.fault);
    QCOMPARE(reading.profile, profile);
}

// The rules a dialog applies to a name as it is typed, whatever the text.
void BoardProfileTest::namesAsTyped_data() {
    // An empty `channelFault` means the name is accepted for a channel; `groupTaken` says whether
    // a group would accept it, since the two rules differ.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("channelFault");
    QTest::addColumn<bool>("groupTaken");

    const QString padded =
        QStringLiteral("le nom ne peut ni être vide, ni commencer ou finir par une espace");
    QTest::newRow("plain") << QStringLiteral("Moteur avant") << QString() << true;
    QTest::newRow("accents, digits, - and _") << QStringLiteral("Vanne_2-é") << QString() << true;
    QTest::newRow("empty") << QString() << padded << false;
    QTest::newRow("leading space") << QStringLiteral(" Lampe") << padded << false;
    // Refused for a channel even though no channel 12 exists: any number is. A group is never
    // looked up by number, so it may have this name.
    QTest::newRow("a number") << QStringLiteral("12")
                              << QStringLiteral("le nom « 12 » se confondrait avec un numéro de "
                                                "voie")
                              << true;
    // The opposite case: a channel name may hold punctuation, while a group name is limited to
    // letters, digits, spaces, _ and -.
    QTest::newRow("punctuation") << QStringLiteral("Lampe (bureau)") << QString() << false;
    QTest::newRow("24 characters") << QString(24, u'x') << QString() << true;
    QTest::newRow("25 characters") << QString(25, u'x')
                                   << QStringLiteral("le nom « xxxxxxxxxxxxxxxxxxxxxxxxx » dépasse "
                                                     "24 caractères")
                                   << false;
    // Counted as characters, not as UTF-16 units.
    QTest::newRow("24 characters beyond the basic plane")
        << QString::fromUcs4(std::u32string(24, U'\U0001F4A1').data(), 24) << QString() << false;
    // The tab is in the middle, so the rule on spaces at either end does not answer first.
    QTest::newRow("a tab") << QStringLiteral("a\tb")
                           << QStringLiteral(
                                  "le nom contient un caractère de contrôle ou invisible")
                           << false;
    QTest::newRow("a lone surrogate")
        << (QStringLiteral("a") + QChar(0xD800))
        << QStringLiteral("le nom « a\uFFFD » contient un caractère non valide") << false;
    QTest::newRow("a noncharacter")
        << QStringLiteral("a\uFFFE")
        << QStringLiteral("le nom « a\uFFFE » contient un caractère non valide") << false;
}

void BoardProfileTest::namesAsTyped() {
    QFETCH(QString, name);
    QFETCH(QString, channelFault);
    QFETCH(bool, groupTaken);
    QCOMPARE(channelNameFault(name), channelFault);
    // For groups only acceptance is checked here; the wording of that fault is held by `badLines`.
    QCOMPARE(groupNameFault(name).isEmpty(), groupTaken);
}

void BoardProfileTest::channelsByNumberOrName() {
    const BoardProfile profile = exampleProfile();
    QCOMPARE(profile.channelOf(QStringLiteral("3")), 3);
    QCOMPARE(profile.channelOf(QStringLiteral("10")), 10);
    QCOMPARE(profile.channelOf(QStringLiteral("chauffage")), 3);
    // Case is ignored for accented letters too, È matching è, which a comparison limited to ASCII
    // would miss.
    QCOMPARE(profile.channelOf(QStringLiteral("MOTEUR ARRIÈRE")), 2);
    // 0 stands for no such channel, and can do so because channels start at 1.
    QCOMPARE(profile.channelOf(QStringLiteral("11")), 0);
    QCOMPARE(profile.channelOf(QStringLiteral("Lampe")), 0);
    QCOMPARE(profile.channelLabel(3), QStringLiteral("Voie 3 (Chauffage)"));
    QCOMPARE(profile.channelLabel(4), QStringLiteral("Voie 4"));
    QCOMPARE(profile.groupOf(2)->name, QStringLiteral("moteur"));
    QVERIFY(!profile.groupOf(3));
}

// The steps share one path and build on each other: what a step leaves on disk is what the next
// one starts from, so their order matters.
void BoardProfileTest::fileOnDisk() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Set before the default path is asked for, so that the test works in its temporary folder and
    // not on the profile of the user who runs it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString path = defaultBoardProfilePath();
    QCOMPARE(path, dir.path() + "/ondavel/profil.ini");

    // No file: the profile that changes nothing, and no fault.
    ProfileLoad load = loadBoardProfile(path);
    QCOMPARE(load.outcome, ProfileLoad::Outcome::Absent);
    QVERIFY(load.profile.isEmpty());

    // Saved into a folder made for it, then found again as it was.
    QCOMPARE(saveBoardProfile(path, exampleProfile()), 0);
    // Saving returns 0 on success and an errno value otherwise, as the EINVAL below shows.
    load = loadBoardProfile(path);
    QCOMPARE(load.outcome, ProfileLoad::Outcome::Loaded);
    QCOMPARE(load.profile, exampleProfile());

    // A name the file could not give back is not written.
    BoardProfile padded;
    padded.names[0] = QStringLiteral(" Lampe");
    QCOMPARE(saveBoardProfile(path, padded), EINVAL);
    // The refused save must leave the earlier file whole, not emptied or half written.
    QCOMPARE(loadBoardProfile(path).profile, exampleProfile());

    // A bad file: refused with its line, nothing taken.
    writeFile(path, Example + "[autre]\n");
    load = loadBoardProfile(path);
    QCOMPARE(load.outcome, ProfileLoad::Outcome::Refused);
    QCOMPARE(load.fault->text(),
             QStringLiteral("ligne 12 : section [autre] inconnue (voies, groupes ou securite)"));
    QVERIFY(load.profile.isEmpty());

    // Far too big to be a profile: refused without a line.
    writeFile(path, QByteArray(100 * 1024, ';'));
    load = loadBoardProfile(path);
    QCOMPARE(load.outcome, ProfileLoad::Outcome::Refused);
    QCOMPARE(load.fault->line, 0);

    // A folder can be found but not read as a file: that is Unreadable with the system's error, as
    // distinct from Refused, which judges the content.
    load = loadBoardProfile(dir.path());
    QCOMPARE(load.outcome, ProfileLoad::Outcome::Unreadable);
    QCOMPARE(load.systemError, EISDIR);

    // A name that is not UTF-8 is the name of its own file.
    const QString latin1 = fromLocalBytes(QFile::encodeName(dir.path()) + "/caf\xe9.ini");
    QCOMPARE(saveBoardProfile(latin1, exampleProfile()), 0);
    struct stat info {};
    // Asks the system with the raw bytes, so the file must really carry the single byte E9 in its
    // name, without a conversion to UTF-8 or a replacement character.
    QCOMPARE(::stat(QByteArray(QFile::encodeName(dir.path()) + "/caf\xe9.ini").constData(), &info),
             0);
    QCOMPARE(loadBoardProfile(latin1).outcome, ProfileLoad::Outcome::Loaded);

    // A program follows the file it is given, which must be there, or else the user's own.
    QCOMPARE(loadProgramProfile(std::nullopt).outcome, ProfileLoad::Outcome::Refused);
    // The default path still held the oversized file until now, which is why the call above was
    // refused rather than falling back to an empty profile.
    QCOMPARE(saveBoardProfile(path, exampleProfile()), 0);
    QCOMPARE(loadProgramProfile(std::nullopt).profile, exampleProfile());
    QCOMPARE(loadProgramProfile(path).profile, exampleProfile());
    // A file asked for by name must exist, so its absence is an error with ENOENT, while the
    // absence of the default file, checked at the end, is an ordinary outcome.
    const ProfileLoad missing = loadProgramProfile(dir.path() + "/absent.ini");
    QCOMPARE(missing.outcome, ProfileLoad::Outcome::Unreadable);
    QCOMPARE(missing.systemError, ENOENT);
    QVERIFY(::unlink(QFile::encodeName(path).constData()) == 0);
    QCOMPARE(loadProgramProfile(std::nullopt).outcome, ProfileLoad::Outcome::Absent);
}

void BoardProfileTest::namesInTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");

    QTest::newRow("two channels of a group")
        << "Pas 2 : Voie 1 et Voie 2 sont du même groupe"
        << "Pas 2 : Voie 1 (Moteur avant) et Voie 2 (Moteur arrière) sont du même groupe";
    // The whole number has to be read before a name is added: taking "Voie 1" out of "Voie 10"
    // would put Moteur avant in the middle of it.
    QTest::newRow("Voie 10 is not Voie 1") << "Voie 10 et Voie 1"
                                           << "Voie 10 et Voie 1 (Moteur avant)";
    QTest::newRow("a channel without a name") << "Voie 7 éteinte"
                                              << "Voie 7 éteinte";
    // A text that already carries the name is left as it is, so passing a text through twice does
    // not double the names.
    QTest::newRow("named already") << "Voie 3 (Chauffage) reste allumée"
                                   << "Voie 3 (Chauffage) reste allumée";
    // 11 and 0 are outside the ten channels and must not be used to index the names.
    QTest::newRow("no such channel") << "Voie 11, Voie 0"
                                     << "Voie 11, Voie 0";
}

// The window's boxes and journal add the profile's names to the texts of the rules.
void BoardProfileTest::namesInTexts() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    BoardProfile profile;
    profile.names[0] = QStringLiteral("Moteur avant");
    profile.names[1] = QStringLiteral("Moteur arrière");
    profile.names[2] = QStringLiteral("Chauffage");
    QCOMPARE(withChannelNames(text, profile), named);
}

QTEST_GUILESS_MAIN(BoardProfileTest)
#include "tst_boardprofile.moc"
