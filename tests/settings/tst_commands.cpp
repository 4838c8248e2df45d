// The text command layer: SET with instance lists and range checks, GET,
// ADD and DEL of list items, the key listing and HELP.
#include "KeyRecorder.h"
#include "settings/FMSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and before each data row, so each row starts from an empty
    // store on a new file and no row sees what another left.
    void init();
    // Resets the store before the directory, so the store is gone before the directory it writes
    // into is removed.
    void cleanup();

    void setCodes_data();
    void setCodes();
    void errorTextOfUnknownCodes();
    void setNotifiesOncePerSubscriber();
    void setOverInstanceLists_data();
    void setOverInstanceLists();
    void hugeRangeIsClamped();
    void defaultFrequenciesAreAnsweredInTenths();
    void failingInstanceStopsAndPublishesNothing();
    void errorTextNamesTheLastCommandOnly();
    void listItemNeedsAddFirst();
    void valuesTheEncoderCannotCarry_data();
    void valuesTheEncoderCannotCarry();

    void getFallsBackToRecords();
    void storedTextIsTheNormalForm_data();
    void storedTextIsTheNormalForm();
    void channelOutsideTheBandIsNotSwitchedOn();
    void boardValuesAnswerGet();
    void droppedTmcKeyAnswersTheRecord();

    void addCodes_data();
    void addCodes();
    void addFindsTheFirstFreeItem();
    void delMovesItemsWithTheirSubKeys();
    void delCodes_data();
    void delCodes();
    void delWholeList();

    void knownKeys_data();
    void knownKeys();
    void help_data();
    void help();

private:
    // Delivers the events posted so far; every check of what a KeyRecorder heard comes after it,
    // and the subscribers' keys are read only then.
    void settle() { QCoreApplication::sendPostedEvents(); }
    // Seeds a value under its stored slash-separated key through rawStore rather than set(), so a
    // test can start from values, such as item lists, that set() would refuse or would need ADD
    // for.
    void raw(const QString& key, const QVariant& value) { store->rawStore(key, value); }

    // Each test gets its own temporary directory, and the store's file lives inside it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FMSettings> store;
};

void TestCommands::init()
{
    // A new directory each time, so a file another test wrote is never read back.
    dir = std::make_unique<QTemporaryDir>();
    store = std::make_unique<FMSettings>(dir->filePath(QStringLiteral("default.fm")));
}

void TestCommands::cleanup()
{
    store.reset();
    dir.reset();
}

// Each row gives a SET with the code it must return and the exact text errorText gives for that
// code right after it, since that text can name the bounds of the key just tried.
void TestCommands::setCodes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("frequency") << "channel.1.freq"
                               << "95.8" << 0 << "no error occurred";
    // Key case and the separator do not matter: "Channel/2/FREQ" names the same key as
    // "channel.2.freq".
    QTest::newRow("upper case and slashes") << "Channel/2/FREQ"
                                            << "95.8" << 0 << "no error occurred";
    // Both ends of the band are checked: 200 and 87.45 fall outside [87.5..108] and get code 2
    // with that range named.
    QTest::newRow("frequency above the EU band") << "channel.1.freq"
                                                 << "200" << 2 << "data out of range [87.5..108]";
    QTest::newRow("frequency below the EU band") << "channel.1.freq"
                                                 << "87.45" << 2 << "data out of range [87.5..108]";
    // A word or "nan" in an integer field gets the out-of-range code, with the field's integer
    // bounds in the text.
    QTest::newRow("not a number") << "channel.1.gain"
                                  << "loud" << 2 << "data out of range [-60..0]";
    QTest::newRow("nan is no number") << "channel.1.gain"
                                      << "nan" << 2 << "data out of range [-60..0]";
    // Flags take only their two values: "yes", "off" and 7 are all refused with [0..1]; "True" and
    // "FALSE" are accepted elsewhere, in storedTextIsTheNormalForm.
    QTest::newRow("flag refuses words other than true and false")
        << "channel.1.used"
        << "yes" << 2 << "data out of range [0..1]";
    QTest::newRow("flag off is no flag") << "channel.1.used"
                                         << "off" << 2 << "data out of range [0..1]";
    QTest::newRow("flag 7") << "channel.1.mute"
                            << "7" << 2 << "data out of range [0..1]";
    // Integer fields refuse any fraction or exponent form, even one with a whole value such as
    // "-30.0" or "1e1".
    QTest::newRow("integer given as a decimal") << "channel.1.gain"
                                                << "-30.0" << 2 << "data out of range [-60..0]";
    QTest::newRow("integer given with a fraction") << "channel.1.volm"
                                                   << "99.9" << 2 << "data out of range [0..100]";
    QTest::newRow("integer in exponent form") << "rds.1.pty"
                                              << "1e1" << 2 << "data out of range [0..31]";
    // In a list value the error text names the field by its place and name before the range, here
    // "field 2 (rate 0)".
    QTest::newRow("integer list with a fraction")
        << "rds.1.gmin.2"
        << "1 20.5 0 0 0" << 2 << "field 2 (rate 0): data out of range [-685..685]";
    // Channel 97 is unknown whether named alone or inside an instance list, and so is a channel
    // status of 97.
    QTest::newRow("channel beyond the last") << "channel.97.freq"
                                             << "95" << 1 << "key is unknown";
    QTest::newRow("a list holding a channel beyond the last") << "channel.1,97.freq"
                                                              << "95" << 1 << "key is unknown";
    QTest::newRow("channel status beyond the last") << "chstatus.97"
                                                    << "1" << 1 << "key is unknown";
    QTest::newRow("hex value") << "rds.1.pi"
                               << "d311" << 0 << "no error occurred";
    // Hexadecimal keys show their bounds in lower-case hexadecimal, and a non-hex word or five
    // digits is refused with them.
    QTest::newRow("hex bounds in lower-case hex") << "rds.1.pi"
                                                  << "xyz" << 2 << "data out of range [0..ffff]";
    QTest::newRow("hex above its bound") << "rds.1.pi"
                                         << "10000" << 2 << "data out of range [0..ffff]";
    // The limit counts characters: eight fit, nine are refused with [0..8]; a key without bounds
    // takes 300.
    QTest::newRow("string of eight") << "rds.1.pn1"
                                     << "12345678" << 0 << "no error occurred";
    QTest::newRow("string of nine") << "rds.1.pn1"
                                    << "123456789" << 2 << "data out of range [0..8]";
    QTest::newRow("string without bounds")
        << "rds.1.name" << QString(300, 'x') << 0 << "no error occurred";
    // RadioText takes up to 64 characters, while rtc is counted in UTF-8 bytes: 43 characters of
    // U+65E5, three bytes each, make 129 bytes, one past 128.
    QTest::newRow("RadioText as long as 2A carries")
        << "rds.1.rta" << QString(64, 'x') << 0 << "no error occurred";
    QTest::newRow("RadioText longer than 2A carries")
        << "rds.1.rta" << QString(65, 'x') << 2 << "data out of range [0..64]";
    QTest::newRow("eRT of 129 bytes in UTF-8")
        << "rds.1.rtc" << QString(43, QChar(0x65E5)) << 2 << "data out of range [0..128]";
    QTest::newRow("group rates in range") << "rds.1.gmin.2"
                                          << "1 20 0 -3 0" << 0 << "no error occurred";
    QTest::newRow("group rate out of range")
        << "rds.1.gmin.2"
        << "1 900 0 0 0" << 2 << "field 2 (rate 0): data out of range [-685..685]";
    // The id link takes a negative value, while idaudio refuses -1 and shows its upper bound in
    // full, 2147483647.
    QTest::newRow("id link") << "channel.1.idrds"
                             << "-5" << 0 << "no error occurred";
    QTest::newRow("wide integer bounds in all their digits")
        << "channel.1.idaudio"
        << "-1" << 2 << "data out of range [0..2147483647]";
    // Unknown families or fields, a wildcard, a letter, channel 0 and a range lying wholly past
    // the last channel all get code 1.
    QTest::newRow("unknown family") << "nothing.1.x"
                                    << "1" << 1 << "key is unknown";
    QTest::newRow("unknown field") << "channel.1.colour"
                                   << "red" << 1 << "key is unknown";
    QTest::newRow("wildcard names no channel") << "channel.*.freq"
                                               << "95.8" << 1 << "key is unknown";
    QTest::newRow("letter names no channel") << "channel.x.freq"
                                             << "95.8" << 1 << "key is unknown";
    QTest::newRow("channel zero") << "channel.0.freq"
                                  << "95.8" << 1 << "key is unknown";
    QTest::newRow("empty ranges write directly") << "channel.97-99.freq"
                                                 << "95.8" << 1 << "key is unknown";
    // The board's two-part key answers GET (boardValuesAnswerGet) but SET refuses it as unknown.
    QTest::newRow("two-part key") << "board.band"
                                  << "1" << 1 << "key is unknown";
    // A key without family is not reported unknown but answered with code 3.
    QTest::newRow("key without family") << "rdslog"
                                        << "x" << 3 << "data did not change";
}

// Checks the code, its text, and that the store holds the value only when the command succeeded.
void TestCommands::setCodes()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(QString, text);
    const int result = store->set(key, value);
    QCOMPARE(result, code);
    QCOMPARE(store->errorText(result), text);
    // On success GET answers the very text given, so every accepted row gives its value already in
    // normal form.
    if (code == 0)
        QCOMPARE(store->get(key).toString(), value);
    else if (!key.contains(QLatin1Char('*')))
        QVERIFY(!store->contains(key.contains(QLatin1Char('.')) ? key : QString()));
    // Whatever the row, nothing is ever stored for channel 0.
    QVERIFY(!store->contains(QStringLiteral("channel.0.freq")));
}

// Codes that name no error answer "unknown error", on either side of the known ones; codes 5 and 6
// come from ADD and DEL.
void TestCommands::errorTextOfUnknownCodes()
{
    QCOMPARE(store->errorText(9), QStringLiteral("unknown error"));
    QCOMPARE(store->errorText(-1), QStringLiteral("unknown error"));
    QCOMPARE(store->errorText(5), QStringLiteral("is not a list or list item"));
    QCOMPARE(store->errorText(6), QStringLiteral("is not set"));
}

// One change reaches each subscriber once, however many of its subscriptions match the key.
void TestCommands::setNotifiesOncePerSubscriber()
{
    KeyRecorder everything;
    KeyRecorder group;
    KeyRecorder otherKey;
    KeyRecorder wild;
    KeyRecorder family;
    // "*" hears every key.
    store->subscribe(QStringLiteral("*"), &everything);
    // Subscribed twice to the same change, through the group and through the key; group must still
    // hear it only once.
    store->subscribe(QStringLiteral("channel.1"), &group);
    store->subscribe(QStringLiteral("channel.1.freq"), &group);
    // A subscription to another key of the same group still hears channel.1/freq.
    store->subscribe(QStringLiteral("channel.1.gain"), &otherKey);
    // A pattern with a wildcard instance matches nothing: wild hears no change.
    store->subscribe(QStringLiteral("channel.*.freq"), &wild);
    // The family alone hears the change too.
    store->subscribe(QStringLiteral("channel"), &family);

    // The key reaches subscribers in stored form, "channel.1/freq", and the store turns dirty.
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("95.8")), 0);
    settle();
    QCOMPARE(everything.keys(), QStringList{"channel.1/freq"});
    QCOMPARE(group.keys(), QStringList{"channel.1/freq"});
    QCOMPARE(otherKey.keys(), QStringList{"channel.1/freq"});
    QCOMPARE(family.keys(), QStringList{"channel.1/freq"});
    QVERIFY(wild.keys().isEmpty());
    QVERIFY(store->isDirty());

    // Setting the same value again returns code 3 and notifies no one: counts stay at 1.
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("95.8")), 3);
    settle();
    QCOMPARE(everything.keys().size(), 1);
    QCOMPARE(group.keys().size(), 1);

    // The sender of a change (the timeline playing) hears nothing of it.
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("96"), true, &group), 0);
    // The change to 96 named group as its sender, so group stays at one key while everything
    // reaches two.
    settle();
    QCOMPARE(group.keys().size(), 1);
    QCOMPARE(everything.keys().size(), 2);
    // The recorders are locals that end with this function, while the store lives on until
    // cleanup, so they are unsubscribed here.
    for (QObject* o :
         std::initializer_list<QObject*>{&everything, &group, &otherKey, &wild, &family})
        store->unsubscribeAll(o);
}

void TestCommands::setOverInstanceLists_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("code");
    // Rows give the channels that must end up holding gain and the keys the two recorders hear, in
    // that order.
    const int ok = FMSettings::NoError;
    const int unknown = FMSettings::UnknownKey;
    // Worked case: "1,3-4" writes channels 1, 3 and 4; one hears channel.1/gain, three hears
    // channel.3/gain once, and channel 4 has no subscriber.
    QTest::newRow("list and range") << "channel.1,3-4.gain" << QList<int>{1, 3, 4}
                                    << QStringList{"channel.1/gain", "channel.3/gain"} << ok;
    QTest::newRow("single instance")
        << "channel.3.gain" << QList<int>{3} << QStringList{"channel.3/gain"} << ok;
    // A range that reaches past the channels is refused whole, not written
    // in part.
    QTest::newRow("range past 96")
        << "channel.95-100.gain" << QList<int>{} << QStringList{} << unknown;
    // A range reaching 97 or starting at 0 is refused whole: not even channel 95 or 1 is written.
    QTest::newRow("range to 97") << "channel.95-97.gain" << QList<int>{} << QStringList{}
                                 << unknown;
    QTest::newRow("range from 0") << "channel.0-2.gain" << QList<int>{} << QStringList{} << unknown;
    // "-1" is not read as the range 0 to 1: it is unknown and writes nothing.
    QTest::newRow("-1 is no range 0-1")
        << "channel.-1.gain" << QList<int>{} << QStringList{} << unknown;
    // One bad range spoils the whole list: channel 1, valid on its own, is not written either.
    QTest::newRow("range with a good list item")
        << "channel.1,0-3.gain" << QList<int>{} << QStringList{} << unknown;
}

void TestCommands::setOverInstanceLists()
{
    QFETCH(QString, key);
    QFETCH(QList<int>, written);
    QFETCH(QStringList, events);
    // Subscribed to channels 1 and 3 (twice), and to a key of channel 3.
    KeyRecorder one;
    // Channel 3 is subscribed twice, by group and by one of its keys, so a double event would show
    // in the list.
    KeyRecorder three;
    store->subscribe(QStringLiteral("channel.1"), &one);
    store->subscribe(QStringLiteral("channel.3"), &three);
    store->subscribe(QStringLiteral("channel.3.freq"), &three);

    QFETCH(int, code);
    QCOMPARE(store->set(key, QStringLiteral("-7")), code);
    settle();
    // Runs from 0 to 97 so the invalid channels at both ends are checked for being left unstored
    // as well.
    for (int c = 0; c <= 97; ++c) {
        const bool expected = written.contains(c);
        QCOMPARE(store->contains(QStringLiteral("channel.%1.gain").arg(c)), expected);
    }
    // one's keys come first, then three's, so the expected events are listed channel 1 before
    // channel 3.
    QStringList received = one.keys() + three.keys();
    QCOMPARE(received, events);
    store->unsubscribeAll(&one);
    store->unsubscribeAll(&three);
}

// parseKey splits a key into its instance numbers, the text up to the dot before them and the rest
// from the slash on.
void TestCommands::hugeRangeIsClamped()
{
    QString prefix;
    QString rest;
    // A range running to two billion is cut at the last channel: 96 instances ending with 96.
    const QList<int> instances =
        Settings::parseKey(QStringLiteral("channel.1-2000000000/freq"), prefix, rest);
    QCOMPARE(instances.size(), 96);
    QCOMPARE(instances.last(), 96);
    QCOMPARE(prefix, QStringLiteral("channel."));
    QCOMPARE(rest, QStringLiteral("/freq"));
    // A reversed range such as "5-3" and an open one such as "3-" give no instances at all.
    QVERIFY(Settings::parseKey(QStringLiteral("channel.5-3/freq"), prefix, rest).isEmpty());
    QVERIFY(Settings::parseKey(QStringLiteral("channel.3-/freq"), prefix, rest).isEmpty());
    // Items are kept in the order given, duplicates too, and a word that is no number stands as 0:
    // "7,x,2-3,7" gives 7, 0, 2, 3, 7.
    QCOMPARE(Settings::parseKey(QStringLiteral("channel.7,x,2-3,7/freq"), prefix, rest),
             (QList<int>{7, 0, 2, 3, 7}));
    // A key with no instance part gives the single instance 0.
    QCOMPARE(Settings::parseKey(QStringLiteral("board.band"), prefix, rest), QList<int>{0});
}

void TestCommands::failingInstanceStopsAndPublishesNothing()
{
    KeyRecorder everything;
    store->subscribe(QStringLiteral("*"), &everything);
    // Channel 1 already holds the value the later SET sends, so only channel 2 changes.
    raw(QStringLiteral("channel.1/rate"), 44100);
    // A rate of 200 is refused with code 2.
    QCOMPARE(store->set(QStringLiteral("channel.1,2,3.rate"), QStringLiteral("200")), 2);
    // Channel 2 differs from 44100, so the SET below changes it.
    raw(QStringLiteral("channel.2/rate"), 32000);
    // Channel 1 is unchanged, channel 2 changes, channel 3 fails: the code
    // of the last instance tried, and the change of channel 2 is published.
    QCOMPARE(store->set(QStringLiteral("channel.1-2.rate"), QStringLiteral("44100")), 0);
    settle();
    // One event for the whole command, keyed by the instance list as given: "channel.1-2/rate",
    // not a key per channel.
    QCOMPARE(everything.keys(), QStringList{"channel.1-2/rate"});
    everything.clear();
    // An unreadable value is refused with code 2 and nothing is published for any instance.
    QCOMPARE(store->set(QStringLiteral("channel.1,4.rate"), QStringLiteral("44100x")), 2);
    settle();
    QVERIFY(everything.keys().isEmpty());
    store->unsubscribeAll(&everything);
}

// The instance a SET over several refused belongs to that SET's error; a
// command after it that fails on its own names nothing of it.
void TestCommands::errorTextNamesTheLastCommandOnly()
{
    QCOMPARE(store->set(QStringLiteral("channel.1,2.rate"), QStringLiteral("200")), 2);
    // The refused instance is named in the form shown to users, followed by ": ", at the head of
    // the out-of-range text.
    const QString refused = Settings::shownKey(QStringLiteral("channel.1/rate"));
    QVERIFY2(store->errorText(2).startsWith(refused + QLatin1String(": ")),
             qPrintable(store->errorText(2)));
    int band = 0;
    // A failed read of its own with the same code replaces the text, which then names no instance.
    QCOMPARE(store->readInteger(QStringLiteral("board.band"), QStringLiteral("x"), band), 2);
    QVERIFY2(!store->errorText(2).contains(refused), qPrintable(store->errorText(2)));

    QCOMPARE(store->set(QStringLiteral("channel.1,2.rate"), QStringLiteral("200")), 2);
    // A single-key setOne after a failed list SET also leaves the earlier instance out of the
    // text.
    QCOMPARE(store->setOne(QStringLiteral("channel.3/rate"), QStringLiteral("200"), false, nullptr),
             2);
    QVERIFY2(!store->errorText(2).contains(refused), qPrintable(store->errorText(2)));
}

void TestCommands::listItemNeedsAddFirst()
{
    const QString entry = QStringLiteral("1 d311 10 1 0 0");
    // An item that does not yet exist cannot be set: code 7 until ADD has made it.
    QCOMPARE(store->set(QStringLiteral("rds.1.eon.0"), entry), 7);
    QCOMPARE(store->errorText(7), QStringLiteral("use ADD to insert list items"));
    // ADD on the list makes item 0, after which SET of it succeeds.
    QCOMPARE(store->add(QStringLiteral("rds.1.eon."), entry), 0);
    QCOMPARE(store->set(QStringLiteral("rds.1.eon.0"), QStringLiteral("2 d311 10 1 0 0")), 0);
    // An EON item needs all six values; five give code 4 and "expecting 6 values".
    QCOMPARE(store->set(QStringLiteral("rds.1.eon.0"), QStringLiteral("2 d311 10 1 0")), 4);
    QCOMPARE(store->errorText(4), QStringLiteral("expecting 6 values"));
    // The same holds for ODA items: item 0 must be added first.
    QCOMPARE(store->set(QStringLiteral("rds.1.oda.0"), QStringLiteral("1 2")), 7);
}

// Each field of a list item, the group-type keys and the texts that do not
// scroll hold what the encoder and the board carry: SET and ADD refuse the
// rest with the limit named, and the stored value stays as it was.
void TestCommands::valuesTheEncoderCannotCarry_data()
{
    QTest::addColumn<QString>("command"); // SET or ADD
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // An empty error means the command must succeed with NoError.
    QTest::addColumn<QString>("error");  // empty: accepted
    // For ADD rows this is the item ADD would have made, so an empty GET proves nothing was added.
    QTest::addColumn<QString>("stored"); // the key GET reads afterwards
    QTest::addColumn<QString>("get");

    const QString eon = QStringLiteral("rds.1.eon.0");
    // The value seeded for EON item 0, which every refused SET must leave in place.
    const QString eonBefore = QStringLiteral("0 d3a0 3 1 0 0");
    // Accepted rows come back in normal form: PI "D3C1" is stored as "d3c1".
    QTest::newRow("EON row in normal form") << "SET" << eon << "0 D3C1 5 1 0 0"
                                            << "" << eon << "0 d3c1 5 1 0 0";
    QTest::newRow("EON PI zzzz") << "SET" << eon << "0 zzzz 5 1 0 0"
                                 << "field 2 (PI): data out of range [0..ffff]" << eon << eonBefore;
    QTest::newRow("EON PI of five digits")
        << "SET" << eon << "0 12345 40 7 9 0"
        << "field 2 (PI): data out of range [0..ffff]" << eon << eonBefore;
    QTest::newRow("EON PTY 40") << "SET" << eon << "0 d3c1 40 1 0 0"
                                << "field 3 (PTY): data out of range [0..31]" << eon << eonBefore;
    QTest::newRow("EON TA 9") << "SET" << eon << "0 d3c1 5 1 9 0"
                              << "field 5 (TA): data out of range [0..1]" << eon << eonBefore;
    QTest::newRow("EON channel 97")
        << "SET" << eon << "97 d3c1 5 1 0 0"
        << "field 1 (channel): data out of range [0..96]" << eon << eonBefore;
    // A refused ADD leaves eon item 1 unset, so GET answers an empty text.
    QTest::newRow("ADD EON row with TP 7") << "ADD"
                                           << "rds.1.eon."
                                           << "0 d3c2 5 7 0 0"
                                           << "field 4 (TP): data out of range [0..1]"
                                           << "rds.1.eon.1"
                                           << "";

    const QString oda = QStringLiteral("rds.1.oda.0");
    const QString odaBefore = QStringLiteral("0 6000 cafe 1234 400 400 400 400 0 0 0 0 0");
    // ODA block values are stored in lower-case hexadecimal: "CAFE" comes back as "cafe".
    QTest::newRow("ODA row in 5A") << "SET" << oda << "0 5000 CAFE 1234 400 400 400 400 30 0 0 0 1"
                                   << "" << oda << "0 5000 cafe 1234 400 400 400 400 30 0 0 0 1";
    // A rate field refuses a fraction as the group-rate keys do, naming field 9 as "rate 0".
    QTest::newRow("ODA rate 30.5")
        << "SET" << oda << "0 5000 cafe 1234 400 400 400 400 30.5 0 0 0 1"
        << "field 9 (rate 0): data out of range [-685..685]" << oda << odaBefore;
    QTest::newRow("ODA block zz") << "SET" << oda << "zz 5000 cafe 1234 400 400 400 400 30 0 0 0 1"
                                  << "field 1 (block A): data out of range [0..ffff]" << oda
                                  << odaBefore;
    // A value that fits the block's range is still refused when its group type is not in the list
    // the text names; the text gives both reasons.
    QTest::newRow("ODA in 2A, which RadioText fills")
        << "SET" << oda << "0 2000 cafe 1234 400 400 400 400 30 0 0 0 1"
        << "field 2 (block B): data out of range [0..ffff] or group type not one an ODA may use "
           "[3A 3B 4B 5A 5B 6A 6B 7A 7B 8A 8B 9A 9B 10B 11A 11B 12A 12B 13A 13B]"
        << oda << odaBefore;
    QTest::newRow("ODA active 2") << "SET" << oda << "0 5000 cafe 1234 400 400 400 400 30 0 0 0 2"
                                  << "field 13 (active): data out of range [0..1]" << oda
                                  << odaBefore;

    const QString tmc = QStringLiteral("tmc.1.0");
    const QString tmcBefore = QStringLiteral("1 0 101 12007 1");
    // A TMC message may carry a sixth field, the label, and is stored as given.
    QTest::newRow("TMC message with a label") << "SET" << tmc << "2 3 102 12007 1 65537"
                                              << "" << tmc << "2 3 102 12007 1 65537";
    QTest::newRow("TMC event 70000")
        << "SET" << tmc << "1 0 70000 12007 1"
        << "field 3 (event): data out of range [0..2047]" << tmc << tmcBefore;
    QTest::newRow("TMC duration x")
        << "SET" << tmc << "x 0 101 12007 1"
        << "field 1 (duration): data out of range [0..7]" << tmc << tmcBefore;
    QTest::newRow("TMC send 3") << "SET" << tmc << "1 0 101 12007 3"
                                << "field 5 (send): data out of range [0..2]" << tmc << tmcBefore;
    // 65544 lies inside [0..983039], yet the text adds that the value is wider than its label
    // number allows.
    QTest::newRow("TMC label wider than its number")
        << "SET" << tmc << "1 0 101 12007 1 65544"
        << "field 6 (label): data out of range [0..983039] or value wider than its label number "
           "allows"
        << tmc << tmcBefore;
    // A refused ADD on TMC leaves tmc.1 item 1 unset.
    QTest::newRow("ADD TMC message with extent 32") << "ADD"
                                                    << "tmc.1"
                                                    << "1 32 101 12007 1"
                                                    << "field 2 (extent): data out of range [0..31]"
                                                    << "tmc.1.1"
                                                    << "";

    const QString gmin = QStringLiteral("rds.1.gmin.3");
    // The group-rate key takes exactly five values; a sixth gives the count error and keeps the
    // stored row.
    QTest::newRow("group rate with a sixth value") << "SET" << gmin << "1 60 0 0 0 5"
                                                   << "expecting 5 values" << gmin << "1 60 0 0 0";
    QTest::newRow("group rate on 2")
        << "SET" << gmin << "2 60 0 0 0"
        << "field 1 (on): data out of range [0..1]" << gmin << "1 60 0 0 0";
    QTest::newRow("group rate 686")
        << "SET" << gmin << "1 686 0 0 0"
        << "field 2 (rate 0): data out of range [-685..685]" << gmin << "1 60 0 0 0";
    // The text after the content type may hold blanks and is kept whole.
    QTest::newRow("RT+ tag with blanks in its text") << "SET"
                                                     << "rds.1.rttag.0"
                                                     << "4 The Artist"
                                                     << ""
                                                     << "rds.1.rttag.0"
                                                     << "4 The Artist";
    QTest::newRow("RT+ content type 64") << "SET"
                                         << "rds.1.rttag.0"
                                         << "64 Title"
                                         << "field 1 (content type): data out of range [0..63]"
                                         << "rds.1.rttag.0"
                                         << "1 Title";

    // The text every refused AF row must give, naming all three bands and the step.
    const QString bands = QStringLiteral(
        "frequency outside the AF bands [876..1079, 1530..2790 and 5310..16020 in steps of 90]");
    // An accepted AF list keeps its values as given, negative ones included.
    QTest::newRow("AF list heads and LF") << "SET"
                                          << "rds.1.afs"
                                          << "958 -1000 1530"
                                          << ""
                                          << "rds.1.afs"
                                          << "958 -1000 1530";
    // 87.0 and 108.0 MHz, a value off the grid, an EON AF and an ADD are all refused with the same
    // text; the list stays "958".
    QTest::newRow("AF 87.0 MHz") << "SET"
                                 << "rds.1.afs"
                                 << "958 870" << bands << "rds.1.afs"
                                 << "958";
    QTest::newRow("AF 108.0 MHz") << "SET"
                                  << "rds.1.afs"
                                  << "1080" << bands << "rds.1.afs"
                                  << "958";
    QTest::newRow("AF off the LF grid") << "SET"
                                        << "rds.1.afs"
                                        << "1531" << bands << "rds.1.afs"
                                        << "958";
    QTest::newRow("EON AF 1610 kHz") << "SET"
                                     << "rds.1.eon.0.af"
                                     << "1080 16100" << bands << "rds.1.eon.0.af"
                                     << "958";
    QTest::newRow("ADD AF 108.0 MHz") << "ADD"
                                      << "rds.1.afs"
                                      << "1080" << bands << "rds.1.afs"
                                      << "958";

    const QString groups =
        QStringLiteral("group type not one eRT or RT+ can be sent in [5 6 7 9 11 12 13]");
    // Group 12 is accepted for eRT and stored.
    QTest::newRow("eRT in 12A") << "SET"
                                << "rds.1.ertg"
                                << "12"
                                << ""
                                << "rds.1.ertg"
                                << "12";
    // Groups 28, 8 and 0 are refused for eRT, and 2 for RT+; the seeded 9 and 11 stay.
    QTest::newRow("eRT in 28") << "SET"
                               << "rds.1.ertg"
                               << "28" << groups << "rds.1.ertg"
                               << "9";
    QTest::newRow("eRT in 8A, which TMC fills") << "SET"
                                                << "rds.1.ertg"
                                                << "8" << groups << "rds.1.ertg"
                                                << "9";
    QTest::newRow("eRT in 0A") << "SET"
                               << "rds.1.ertg"
                               << "0" << groups << "rds.1.ertg"
                               << "9";
    QTest::newRow("RT+ in 2A") << "SET"
                               << "rds.1.rtgrp"
                               << "2" << groups << "rds.1.rtgrp"
                               << "11";
    // RadioText group mode has the range [0..2], so 3 is refused and the seeded 0 stays.
    QTest::newRow("RadioText in group mode 3") << "SET"
                                               << "rds.1.rtxg"
                                               << "3"
                                               << "data out of range [0..2]"
                                               << "rds.1.rtxg"
                                               << "0";

    // A 21-character provider name is refused with [0..8]; the seeded "Verkehr" stays.
    QTest::newRow("provider name of 21 characters") << "SET"
                                                    << "tmc.1.spn"
                                                    << "Verkehrsfunk Nord-Ost"
                                                    << "data out of range [0..8]"
                                                    << "tmc.1.spn"
                                                    << "Verkehr";
    QTest::newRow("EON PS of 10 characters") << "SET"
                                             << "rds.1.eon.0.ps"
                                             << "TOOLONGPS9"
                                             << "data out of range [0..8]"
                                             << "rds.1.eon.0.ps"
                                             << "OTHER";
    // Only tmc.1 is seeded, so source 5 names none.
    QTest::newRow("TMC source that does not exist") << "SET"
                                                    << "rds.1.tmcsi"
                                                    << "5"
                                                    << "names no tmc source"
                                                    << "rds.1.tmcsi"
                                                    << "1";
    // One past the largest int is refused with the integer range, not with the source message.
    QTest::newRow("TMC source past the integers") << "SET"
                                                  << "rds.1.tmcsi"
                                                  << "2147483648"
                                                  << "data out of range [0..2147483647]"
                                                  << "rds.1.tmcsi"
                                                  << "1";
    // Source 0 is accepted even though no tmc.0 exists.
    QTest::newRow("TMC source 0 switches TMC off") << "SET"
                                                   << "rds.1.tmcsi"
                                                   << "0"
                                                   << ""
                                                   << "rds.1.tmcsi"
                                                   << "0";
}

// Seeds rds.1 and tmc.1 with readable values, runs one SET or ADD and checks the code, its text
// and what GET reads afterwards.
void TestCommands::valuesTheEncoderCannotCarry()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    QFETCH(QString, get);
    // Seeded values: the "Before" strings of the rows must match these, and so must the values GET
    // answers after a refusal, such as 9, 11, "958" and "OTHER".
    raw(QStringLiteral("rds.1/used"), 1);
    raw(QStringLiteral("rds.1/ertg"), 9);
    raw(QStringLiteral("rds.1/rtgrp"), 11);
    raw(QStringLiteral("rds.1/rtxg"), 0);
    raw(QStringLiteral("rds.1/tmcsi"), 1);
    raw(QStringLiteral("rds.1/afs"), QStringLiteral("958"));
    raw(QStringLiteral("rds.1/eon/0"), QStringLiteral("0 d3a0 3 1 0 0"));
    raw(QStringLiteral("rds.1/eon/0/ps"), QStringLiteral("OTHER"));
    raw(QStringLiteral("rds.1/eon/0/af"), QStringLiteral("958"));
    raw(QStringLiteral("rds.1/oda/0"),
        QStringLiteral("0 6000 cafe 1234 400 400 400 400 0 0 0 0 0"));
    raw(QStringLiteral("rds.1/gmin/3"), QStringLiteral("1 60 0 0 0"));
    raw(QStringLiteral("rds.1/rttag/0"), QStringLiteral("1 Title"));
    raw(QStringLiteral("tmc.1/used"), 1);
    raw(QStringLiteral("tmc.1/spn"), QStringLiteral("Verkehr"));
    raw(QStringLiteral("tmc.1/0"), QStringLiteral("1 0 101 12007 1"));
    // Both seeded groups are reloaded, tmc.1 and then rds.1, before the command runs.
    store->reloadGroup(QStringLiteral("tmc."), {1});
    store->reloadGroup(QStringLiteral("rds."), {1});

    // Only ADD rows go through add(); every other row is a SET.
    const int code =
        command == QLatin1String("ADD") ? store->add(key, value) : store->set(key, value);
    if (error.isEmpty()) {
        QCOMPARE(code, int(FMSettings::NoError));
    } else {
        // Any error code passes here; the text alone tells which check refused the value.
        QVERIFY(code != int(FMSettings::NoError));
        QCOMPARE(store->errorText(code), error);
    }
    // On success GET reads the normal form; on refusal the seeded value, or nothing for an item
    // ADD would have made.
    QCOMPARE(store->get(stored).toString(), get);
}

void TestCommands::getFallsBackToRecords()
{
    // With nothing stored, GET answers what the records hold: channel 2 defaults to 88.1 and
    // volume 40.
    QCOMPARE(store->get(QStringLiteral("channel.2.freq")).toDouble(), 88.1);
    QCOMPARE(store->get(QStringLiteral("channel.2.volm")).toInt(), 40);
    // A source with nothing stored and an unknown board key both give an invalid value.
    QVERIFY(!store->get(QStringLiteral("rds.5.ps")).isValid());
    QVERIFY(!store->get(QStringLiteral("board.nothing")).isValid());
    store->set(QStringLiteral("channel.2.freq"), QStringLiteral("99.5"));
    // After a SET, GET finds the value whatever the key's case.
    QCOMPARE(store->get(QStringLiteral("CHANNEL.2.FREQ")).toString(), QStringLiteral("99.5"));
}

// A channel's default frequency is answered as the tenths it is made of,
// not with the rounding noise of a binary fraction ("91.80000000000001").
void TestCommands::defaultFrequenciesAreAnsweredInTenths()
{
    // Checks every channel from 1 to kChannelCount.
    for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
        const QString text = store->get(QStringLiteral("channel.%1.freq").arg(channel)).toString();
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // Allows no point or one digit after it: "91.8" has size 4 and its point at 2, leaving 4 -
        // 2 - 1 = 1 digit.
        QVERIFY2(point < 0 || text.size() - point - 1 <= 1, qPrintable(text));
    }
}

// GET and the subscribers get what the records (and so the boards) take.
void TestCommands::storedTextIsTheNormalForm_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The text both GET and the last event heard must give after the SET.
    QTest::addColumn<QString>("stored");
    QTest::newRow("flag true") << "channel.3.mute"
                               << "True"
                               << "1";
    QTest::newRow("flag FALSE") << "channel.3.used"
                                << "FALSE"
                                << "0";
    QTest::newRow("integer with a sign and blanks") << "channel.3.devi"
                                                    << " +50 "
                                                    << "50";
    QTest::newRow("integer with a leading zero") << "rds.1.pty"
                                                 << "007"
                                                 << "7";
    // Signs and doubled blanks go: "1  +20 0 -3 0" becomes "1 20 0 -3 0".
    QTest::newRow("integer list") << "rds.1.gmin.2"
                                  << "1  +20 0 -3 0"
                                  << "1 20 0 -3 0";
    QTest::newRow("frequency with a trailing zero") << "channel.3.freq"
                                                    << "95.80"
                                                    << "95.8";
    // Exponent forms are taken for frequencies and written out: "9.58e1" and ".958e2" both become
    // "95.8".
    QTest::newRow("frequency with an exponent") << "channel.3.freq"
                                                << "9.58e1"
                                                << "95.8";
    QTest::newRow("frequency without a leading digit") << "channel.3.freq"
                                                       << ".958e2"
                                                       << "95.8";
    // A 0x prefix, upper case or a plus sign on hexadecimal is dropped: "0xD3FE" is stored as
    // "d3fe".
    QTest::newRow("hexadecimal with a prefix") << "rds.1.pi"
                                               << "0xD3FE"
                                               << "d3fe";
    QTest::newRow("hexadecimal with a sign") << "rds.1.pi"
                                             << "+d3fd"
                                             << "d3fd";
    // "+0" loses its sign and becomes "0".
    QTest::newRow("zero with a sign") << "channel.3.devi"
                                      << "+0"
                                      << "0";
}

void TestCommands::storedTextIsTheNormalForm()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    KeyRecorder heard;
    store->subscribe(QStringLiteral("*"), &heard);
    // Each row's text is accepted; only its form changes.
    QCOMPARE(store->set(key, text), int(FMSettings::NoError));
    settle();
    QCOMPARE(store->get(key).toString(), stored);
    // At least one event was heard, and the last one carries the normal form.
    QVERIFY(heard.count() > 0);
    QCOMPARE(heard.values().last().toString(), stored);
    store->unsubscribeAll(&heard);
}

// A carrier outside the band is refused as a frequency outside it is; the
// stored switch stays off, and the error text names the band.
void TestCommands::channelOutsideTheBandIsNotSwitchedOn()
{
    // Channel 3 is seeded off at 80 MHz, outside the band set by default.
    raw(QStringLiteral("channel.3/freq"), 80.0);
    raw(QStringLiteral("channel.3/used"), 0);
    store->reloadGroup(QStringLiteral("channel."), {3});
    // Switching it on is refused with OutOfRange, and the text names the band, not the flag's
    // [0..1].
    QCOMPARE(store->set(QStringLiteral("channel.3.used"), QStringLiteral("1")),
             int(FMSettings::OutOfRange));
    QCOMPARE(store->errorText(FMSettings::OutOfRange),
             QStringLiteral("data out of range [87.5..108]"));
    QCOMPARE(store->get(QStringLiteral("channel.3.used")).toString(), QStringLiteral("0"));
    // Setting the stored 0 again is Unchanged, not refused, since the value is as it was.
    QCOMPARE(store->set(QStringLiteral("channel.3.used"), QStringLiteral("0")),
             int(FMSettings::Unchanged));
    // In Japan's band it may go on.
    int band = 1;
    int attn = 0;
    // After setBandAttn with band 1, 80 MHz lies inside the band and the same SET succeeds.
    store->setBandAttn(band, attn);
    QCOMPARE(store->set(QStringLiteral("channel.3.used"), QStringLiteral("1")),
             int(FMSettings::NoError));
}

void TestCommands::boardValuesAnswerGet()
{
    int band = 2;
    int attn = -7;
    // GET of board keys answers what setBandAttn stored: band 2, attenuation -7.
    store->setBandAttn(band, attn);
    QCOMPARE(store->get(QStringLiteral("board.band")).toInt(), 2);
    QCOMPARE(store->get(QStringLiteral("board.attn")).toInt(), -7);
    // board.gmin answers 1 though this test never set it.
    QCOMPARE(store->get(QStringLiteral("board.gmin")).toInt(), 1);
    // board.rand answers a value, the same as the one held under board/rand.
    QVERIFY(store->get(QStringLiteral("board.rand")).isValid());
    QCOMPARE(store->get(QStringLiteral("board.rand")),
             store->rawValue(QStringLiteral("board/rand")));
}

// A TMC value the file held unreadable is dropped for the default; GET
// answers the value the record and the encoder run on, not an empty one.
void TestCommands::droppedTmcKeyAnswersTheRecord()
{
    QFile file(dir->filePath(QStringLiteral("tmc.fm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Rate holds a word and rpt a fraction; the store must fall back for both.
    file.write("[tmc.1]\nused=1\nrate=abc\nrpt=7.5\n");
    file.close();
    // A second store on that file, apart from the fixture's.
    FMSettings project(file.fileName());
    const TMCSource record = project.tmcSource(1);
    // GET answers the numbers the TMC record holds, not the unreadable text of the file.
    QCOMPARE(project.get(QStringLiteral("tmc.1.rate")).toString(), QString::number(record.rate));
    QCOMPARE(project.get(QStringLiteral("tmc.1.rpt")).toString(), QString::number(record.rpt));
}

void TestCommands::addCodes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    // Stored form of the key, with slashes, as the event keys are.
    QTest::addColumn<QString>("stored"); // key that holds the result, "" for none
    QTest::addColumn<QString>("text");
    QTest::newRow("not a list") << "channel.1.freq"
                                << "95.8" << 5 << ""
                                << "";
    QTest::newRow("unknown key") << "channel.1.colour"
                                 << "1" << 1 << ""
                                 << "";
    // ADD to a whole-list key appends to the seeded "958".
    QTest::newRow("append to a list key") << "rds.1.afs"
                                          << "-1000" << 0 << "rds.1/afs"
                                          << "958 -1000";
    // Appended values are stored in normal form: "+0912" becomes "912".
    QTest::newRow("list value in normal form") << "rds.1.afs"
                                               << "+0912" << 0 << "rds.1/afs"
                                               << "958 912";
    // A fraction or a value out of range refuses the ADD with code 2; the list stays as seeded.
    QTest::newRow("list value with a fraction") << "rds.1.afs"
                                                << "95.8" << 2 << ""
                                                << "";
    QTest::newRow("list value out of range") << "rds.1.afs"
                                             << "20000" << 2 << ""
                                             << "";
    // With or without a trailing dot, ADD to eon makes item 0 when none exists.
    QTest::newRow("new eon item") << "rds.1.eon"
                                  << "1 d311 10 1 0 0" << 0 << "rds.1/eon/0"
                                  << "1 d311 10 1 0 0";
    // An EON item with two values gives the count error, code 4.
    QTest::newRow("wrong count") << "rds.1.eon."
                                 << "1 d311" << 4 << ""
                                 << "";
    QTest::newRow("playlist file") << "playlist.2."
                                   << "/m/a.flac" << 0 << "playlist.2/0"
                                   << "/m/a.flac";
    QTest::newRow("tmc message") << "tmc.1."
                                 << "1 0 1500 12345 1" << 0 << "tmc.1/0"
                                 << "1 0 1500 12345 1";
    // The service key table takes hexadecimal words and keeps them as given.
    QTest::newRow("service key words are hexadecimal") << "tmc.1.skt."
                                                       << "ffff 1a" << 0 << "tmc.1/skt/0"
                                                       << "ffff 1a";
    // A bare TMC or playlist instance takes a message or a file as its next item.
    QTest::newRow("tmc instance alone takes a message") << "tmc.1"
                                                        << "4 5 6 7" << 0 << "tmc.1/0"
                                                        << "4 5 6 7";
    // Playlist 77 is accepted, beyond channel numbers, as an instance of its own list.
    QTest::newRow("playlist instance alone takes a file") << "playlist.77"
                                                          << "x" << 0 << "playlist.77/0"
                                                          << "x";
    // "tmc.01." reads as instance 1 and stores under tmc.1/0.
    QTest::newRow("instance number in a long form") << "tmc.01."
                                                    << "1 2" << 0 << "tmc.1/0"
                                                    << "1 2";
    // Without an instance, with a negative one, zero or a list of them, ADD answers unknown key
    // and adds nothing.
    QTest::newRow("tmc without instance") << "tmc."
                                          << "5" << 1 << ""
                                          << "";
    QTest::newRow("playlist without instance") << "playlist."
                                               << "/x.wav" << 1 << ""
                                               << "";
    QTest::newRow("negative instance") << "playlist.-1."
                                       << "x" << 1 << ""
                                       << "";
    QTest::newRow("instance zero") << "tmc.0."
                                   << "1 2" << 1 << ""
                                   << "";
    QTest::newRow("instance list") << "tmc.1,2."
                                   << "1 2" << 1 << ""
                                   << "";
}

void TestCommands::addCodes()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(QString, stored);
    QFETCH(QString, text);
    // Every row starts with the AF list holding "958".
    raw(QStringLiteral("rds.1/afs"), QStringLiteral("958"));
    // Takes the keys through the QSettings base class, so a refused ADD can be shown to have
    // written nothing to the file.
    const QStringList keysBefore = store->QSettings::allKeys();
    KeyRecorder recorder;
    store->subscribe(QStringLiteral("*"), &recorder);
    QCOMPARE(store->add(key, value), code);
    settle();
    // A successful ADD holds its value under the stored key and is heard once, under that same
    // key.
    if (!stored.isEmpty()) {
        QCOMPARE(store->value(stored).toString(), text);
        QCOMPARE(recorder.keys(), QStringList{stored});
    } else {
        // A refused ADD is heard by no one and leaves the file's keys as they were.
        QVERIFY(recorder.keys().isEmpty());
        QCOMPARE(store->QSettings::allKeys(), keysBefore);
    }
    store->unsubscribeAll(&recorder);
}

void TestCommands::addFindsTheFirstFreeItem()
{
    raw(QStringLiteral("playlist.1/0"), QStringLiteral("/a"));
    raw(QStringLiteral("playlist.1/2"), QStringLiteral("/c"));
    // Items 0 and 2 are held, so ADD takes the gap at 1 rather than appending at 3.
    QCOMPARE(store->add(QStringLiteral("playlist.1."), QStringLiteral("/b")), 0);
    QCOMPARE(store->value(QStringLiteral("playlist.1.1")).toString(), QStringLiteral("/b"));
    // The AF list is not seeded here, so the first ADD of "958" makes it.
    QCOMPARE(store->add(QStringLiteral("rds.1.afs"), QStringLiteral("958")), 0);
    // An empty value adds nothing and answers code 3.
    QCOMPARE(store->add(QStringLiteral("rds.1.afs"), QString()), 3);

    // Fills TMC source 2 with items 0 to 511.
    for (int i = 0; i < 512; ++i)
        raw(QStringLiteral("tmc.2/%1").arg(i), QStringLiteral("1 0 1 1 1"));
    // With those held, ADD of one more message answers code 2.
    QCOMPARE(store->add(QStringLiteral("tmc.2."), QStringLiteral("1 0 2 2 1")), 2);
}

void TestCommands::delMovesItemsWithTheirSubKeys()
{
    // Four EON items with a PS each; all but item 2 also get an AF list.
    for (int i = 0; i < 4; ++i) {
        raw(QStringLiteral("rds.1/eon/%1").arg(i), QStringLiteral("%1 d31%1 10 1 0 0").arg(i));
        raw(QStringLiteral("rds.1/eon/%1/ps").arg(i), QStringLiteral("PS-%1").arg(i));
        if (i != 2)
            raw(QStringLiteral("rds.1/eon/%1/af").arg(i), QStringLiteral("95%1").arg(i));
    }
    KeyRecorder recorder;
    store->subscribe(QStringLiteral("rds.1"), &recorder);
    // Deleting item 1 moves items 2 and 3 down to 1 and 2, each with its own sub-keys.
    QCOMPARE(store->del(QStringLiteral("rds.1.eon.1")), 0);
    settle();
    // A single event, for the item deleted.
    QCOMPARE(recorder.keys(), QStringList{"rds.1/eon/1"});
    QCOMPARE(store->rawNumberedKeys(QStringLiteral("rds.1/eon")), (QList<int>{0, 1, 2}));
    const QStringList expectedPs{"PS-0", "PS-2", "PS-3"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(store->rawValue(QStringLiteral("rds.1/eon/%1/ps").arg(i)).toString(),
                 expectedPs[i]);
    }
    // Item 1 now holds what item 2 held, "2 d312 10 1 0 0".
    QCOMPARE(store->rawValue(QStringLiteral("rds.1/eon/1")).toString(),
             QStringLiteral("2 d312 10 1 0 0"));
    // The old item 1's AF list went with it, and the moved item brings none.
    QVERIFY(!store->rawContains(QStringLiteral("rds.1/eon/1/af"))); // item 2 had no AF list
    // Item 3's AF list "953" now sits under item 2.
    QCOMPARE(store->rawValue(QStringLiteral("rds.1/eon/2/af")).toString(), QStringLiteral("953"));
    // Nothing is left under item 3, neither the item nor any sub-key.
    QVERIFY(store->rawAllKeys(QStringLiteral("rds.1/eon/3")).isEmpty());
    QVERIFY(!store->rawContains(QStringLiteral("rds.1/eon/3")));
    QVERIFY(store->isDirty());
    // The record follows the file.
    const QList<EON> eon = store->rdsSource(1).eon;
    QCOMPARE(eon.size(), 3);
    QCOMPARE(eon[1].ps, QStringLiteral("PS-2"));
    // The record's item 2 is the old item 3, whose PI field was "d313".
    QCOMPARE(int(eon[2].pi), 0xd313);
    store->unsubscribeAll(&recorder);
}

void TestCommands::delCodes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    // Codes: a two-part key or unknown key 1, a key that is no list 5, an unset item or an empty
    // whole list 6.
    QTest::newRow("two-part key") << "board.band" << 1;
    QTest::newRow("unknown") << "channel.1.colour" << 1;
    QTest::newRow("not a list") << "channel.1.freq" << 5;
    QTest::newRow("item that is not set") << "playlist.1.5" << 6;
    QTest::newRow("whole empty list") << "rds.1.eon.*" << 6;
    // A whole-list key that is held is deleted with code 0.
    QTest::newRow("whole list key held") << "rds.1.afs" << 0;
}

void TestCommands::delCodes()
{
    QFETCH(QString, key);
    QFETCH(int, code);
    // Every row has the AF list seeded; only the last row deletes it.
    raw(QStringLiteral("rds.1/afs"), QStringLiteral("958"));
    QCOMPARE(store->del(key), code);
    // A successful DEL leaves the key absent.
    if (code == 0)
        QVERIFY(!store->contains(key));
}

void TestCommands::delWholeList()
{
    for (int i = 0; i < 3; ++i)
        raw(QStringLiteral("playlist.4/%1").arg(i), QStringLiteral("/f%1").arg(i));
    raw(QStringLiteral("playlist.4/name"), QStringLiteral("Evening"));
    // ADD appends the fourth file at item 3, after the three seeded.
    QCOMPARE(store->add(QStringLiteral("playlist.4."), QStringLiteral("/f3")), 0);
    QCOMPARE(store->playlist(4), (QStringList{"/f0", "/f1", "/f2", "/f3"}));
    // Deleting item 1 closes the gap, and the playlist keeps its order.
    QCOMPARE(store->del(QStringLiteral("playlist.4.1")), 0);
    QCOMPARE(store->playlist(4), (QStringList{"/f0", "/f2", "/f3"}));
    // ".*" deletes every item but keeps the list's other keys such as name.
    QCOMPARE(store->del(QStringLiteral("playlist.4.*")), 0);
    QCOMPARE(store->rawChildKeys(QStringLiteral("playlist.4")), QStringList{"name"});
    QVERIFY(store->playlist(4).isEmpty());
}

void TestCommands::knownKeys_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("keys");
    // Groups come in number order within a family: channel.2 before channel.10, audio.20 before
    // audio.9500.
    QTest::newRow("every group") << "" << QStringList{"channel.2",  "channel.10", "audio.20",
                                                      "audio.9500", "playlist.1", "rds.1",
                                                      "rds.10",     "rds.11",     "tmc.1",
                                                      "board",      "events.1"};
    // Items are ordered as numbers, so 10 follows 2, and the named key comes last.
    QTest::newRow("playlist items in number order")
        << "playlist.1"
        << QStringList{"playlist.1.0", "playlist.1.1", "playlist.1.2", "playlist.1.10",
                       "playlist.1.name"};
    // Keys below a sub-group keep their slashes after the group's dotted name.
    QTest::newRow("sub-group keys keep their slashes")
        << "rds.1" << QStringList{"rds.1.eon/2/af", "rds.1.ps"};
    QTest::newRow("family groups in number order")
        << "rds" << QStringList{"rds.1", "rds.10", "rds.11"};
    // Its keys column is empty, but the test body checks this row on its own.
    QTest::newRow("missing group matches longer names") << "rds.1" << QStringList{};
    // A single key with nothing stored is still listed as itself.
    QTest::newRow("unstored single value") << "channel.3.freq" << QStringList{"channel.3.freq"};
    // Instance zero, a board key and a list item without its group list nothing.
    QTest::newRow("instance zero") << "channel.0.freq" << QStringList{};
    QTest::newRow("two-part key") << "board.band" << QStringList{};
    // The body checks only that these keys are among those listed, together with board.rand.
    QTest::newRow("board section") << "board" << QStringList{"board.attn", "board.band"};
    QTest::newRow("list item without group") << "rds.1.eon.2" << QStringList{};
}

void TestCommands::knownKeys()
{
    QFETCH(QString, path);
    raw(QStringLiteral("channel.10/freq"), 90);
    raw(QStringLiteral("channel.2/freq"), 90);
    raw(QStringLiteral("audio.9500/name"), QStringLiteral("x"));
    raw(QStringLiteral("audio.20/name"), QStringLiteral("x"));
    for (int i : {0, 1, 2, 10})
        raw(QStringLiteral("playlist.1/%1").arg(i), QStringLiteral("/f"));
    raw(QStringLiteral("playlist.1/name"), QStringLiteral("Evening"));
    // For this one row rds.1 is left unstored, so asking for rds.1 shows what else matches.
    if (QTest::currentDataTag() != QByteArray("missing group matches longer names")) {
        raw(QStringLiteral("rds.1/ps"), QStringLiteral("PS"));
        raw(QStringLiteral("rds.1/eon/2/af"), QStringLiteral("958"));
    }
    raw(QStringLiteral("rds.11/ps"), QStringLiteral("PS"));
    raw(QStringLiteral("rds.10/ps"), QStringLiteral("PS"));
    raw(QStringLiteral("tmc.1/0"), QStringLiteral("1 0 1 1 1"));
    raw(QStringLiteral("events.1/repeat"), true);
    // Band and attenuation are set so the board section holds keys to list.
    int band = 1;
    int attn = -3;
    store->setBandAttn(band, attn);

    QStringList keys = store->knownKeys(path);
    if (QTest::currentDataTag() == QByteArray("missing group matches longer names"))
        QCOMPARE(keys, (QStringList{"rds.10", "rds.11"}));
    else if (QTest::currentDataTag() == QByteArray("board section"))
        QVERIFY(QSet<QString>(keys.begin(), keys.end())
                    .contains(QSet<QString>{"board.attn", "board.band", "board.rand"}));
    else
        QTEST(keys, "keys");
}

void TestCommands::help_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    // A key's help line gives its description, bounds, unit if any, and its type in parentheses.
    QTest::newRow("double") << "channel.1.freq"
                            << "channel transmission frequency [76..108] MHz (double)";
    QTest::newRow("bool") << "channel.1.used"
                          << "toggle channel (on/off) [0..1] (bool)";
    QTest::newRow("id link") << "channel.1.idrds"
                             << "channel rds source id [-2147483648..2147483647] rds (id link)";
    QTest::newRow("hexadecimal") << "rds.2.pi"
                                 << "rds program identifier [0..ffff] (hexadecimal)";
    // List items name their fields and count: an EON item has six hexadecimal values.
    QTest::newRow("list item with count")
        << "rds.1.eon.3"
        << "rds eon channel PI PTY TP TA link (list of 6 hexadecimal)";
    // With no element type the parentheses still give the count, followed by a blank.
    QTest::newRow("list without type") << "rds.1.rttag.1"
                                       << "rds radio text tag (list of 2 )";
    QTest::newRow("group rates") << "rds.1.gmin.2"
                                 << "rds group 2A or 2B rates [-685..685] G/min (list of integer)";
    QTest::newRow("service keys") << "tmc.1.skt.1"
                                  << "tmc service key table [0..ffff] (list of hexadecimal)";
    QTest::newRow("playlist file") << "playlist.1.4"
                                   << "playlist file (list of 1 string)";
    QTest::newRow("board") << "board.attn"
                           << "attenuate HF signal [-31..0] dB (integer)";
    QTest::newRow("string") << "rds.1.name"
                            << "rds source name (string)";
    // A command name gives its usage with an example, whatever its case.
    QTest::newRow("command") << "GET"
                             << "usage: GET key (get value for key) example: GET rds.1.ps";
    QTest::newRow("command any case") << "Get"
                                      << "usage: GET key (get value for key) example: GET rds.1.ps";
    // A key with no schema entry and a word that is no key give an empty line.
    QTest::newRow("no schema entry") << "chinfo.1.rdslog"
                                     << "";
    QTest::newRow("no key") << "banana"
                            << "";
}

void TestCommands::help()
{
    QFETCH(QString, path);
    FMSettings::defineKeys(); // the examples show the bounds before the band is set
    QTEST(store->help(path), "line");
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which settle() needs to deliver posted events.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
