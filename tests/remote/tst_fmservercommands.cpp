// The control server's commands over a real loopback socket: every reply
// form, the store's error texts, the usage lines, the signals to the main
// window, and the file commands on a temporary folder.
#include "ServerKit.h"

#include <QSignalSpy>

namespace {

const QString kInfo = QStringLiteral("modul.info Quorvin Generator v4.66");
const QString kCommands =
    QStringLiteral("commands: REG UNR GET SET ADD DEL NEW LOAD SAVE CD DIR LIST HELP VER");

} // namespace

// Each test slot builds its own ServerRig and client, so no setting, registration or project
// carries over from one slot or data row to the next.
class TestFMServerCommands : public QObject
{
    Q_OBJECT

private slots:
    // Each row names commands to send first (their replies are discarded), then one command whose
    // full reply, line by line, must equal the expected list; an empty list means the server
    // answers with no line at all.
    void replies_data();
    void replies();
    void wrongInstancesAreRefusedByGetAsBySet_data();
    void wrongInstancesAreRefusedByGetAsBySet();
    void storeChangesBehindReplies();
    void registrationsAreBounded();
    void getOfAFamilyListsEveryKey();
    void boardSettingsAndOnAir();
    void newProject();
    void loadProject_data();
    void loadProject();
    void saveProject_data();
    void saveProject();
    void changeDirectory();
    void listDirectory_data();
    void listDirectory();
};

void TestFMServerCommands::replies_data()
{
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("replies");
    // The empty prelude, for rows that need no earlier command.
    const QList<QByteArray> none;

    // splitting and the empty line
    QTest::newRow("empty line") << none << QByteArray("   ") << QStringList{};
    // An unknown command word gets the list of commands as its only reply, whatever arguments
    // follow it.
    QTest::newRow("unknown command") << none << QByteArray("FOO bar") << QStringList{kCommands};
    // AIR is missing from kCommands yet is answered, with the same line GET modul gives on a fresh
    // rig.
    QTest::newRow("AIR is not listed but known")
        << none << QByteArray("air") << QStringList{"modul.unknown"};
    // Command words are matched in any case, as "ver", "set" and "get" show.
    QTest::newRow("VER") << none << QByteArray("ver") << QStringList{kInfo};

    // SET
    QTest::newRow("set in any case") << none << QByteArray("set Channel.1.Freq 95.9")
                                     << QStringList{"SET ok: channel.1.freq = 95.9"};
    // A fresh rig holds 95.8 in channel.1.freq, so this SET writes the value already there and
    // must still answer ok.
    QTest::newRow("set unchanged value") << none << QByteArray("SET channel.1.freq 95.8")
                                         << QStringList{"SET ok: channel.1.freq = 95.8"};
    // The bracketed bounds come from the store's range for the key, so 87.5..108 here and 0..2 for
    // board.band below.
    QTest::newRow("set out of range") << none << QByteArray("SET channel.1.freq 200")
                                      << QStringList{"SET error: data out of range [87.5..108]"};
    QTest::newRow("set unknown key")
        << none << QByteArray("SET nosuch.1.key 5") << QStringList{"SET error: key is unknown"};
    // A fresh rig holds one eon item in rds.1, so item 5 does not exist; SET only changes an
    // existing item, and new items come from ADD (see storeChangesBehindReplies, where the
    // appended item becomes rds.1.eon.2).
    QTest::newRow("set list item without ADD")
        << none << QByteArray("SET rds.1.eon.5 1 2 3 4 5 6")
        << QStringList{"SET error: use ADD to insert list items"};
    // An eon item takes six blank-separated values; two are refused with the expected count.
    QTest::newRow("set wrong count") << none << QByteArray("SET rds.1.eon.1 1 2")
                                     << QStringList{"SET error: expecting 6 values"};
    // Flags accept TRUE and false in any case and are echoed as 1 and 0; "off" is refused further
    // down.
    QTest::newRow("set true") << none << QByteArray("SET channel.3.mute TRUE")
                              << QStringList{"SET ok: channel.3.mute = 1"};
    QTest::newRow("set false") << none << QByteArray("SET channel.1.used false")
                               << QStringList{"SET ok: channel.1.used = 0"};
    // A text value is the rest of the line, with its inner double blank kept in the reply and in
    // the store.
    QTest::newRow("set text with blanks") << none << QByteArray("SET rds.1.rta Hello  World")
                                          << QStringList{"SET ok: rds.1.rta = Hello  World"};
    // A comma list sets every instance it names; the reply echoes the key in its list form.
    QTest::newRow("set over instances") << none << QByteArray("SET channel.1,3.gain -5")
                                        << QStringList{"SET ok: channel.1,3.gain = -5"};
    // A key with no value is an error, while SET with no key at all answers the usage line below.
    QTest::newRow("set without value")
        << none << QByteArray("SET channel.1.freq") << QStringList{"SET error: missing data value"};
    QTest::newRow("set alone") << none << QByteArray("SET")
                               << QStringList{"set key value example: SET channel.1.freq 95.8"};
    // rdslog takes the whole rest of the line as its text and, unlike other keys, accepts none.
    QTest::newRow("set rdslog") << none << QByteArray("SET rdslog time data")
                                << QStringList{"SET ok: rdslog = time data"};
    QTest::newRow("set rdslog empty")
        << none << QByteArray("SET rdslog") << QStringList{"SET ok: rdslog = "};
    QTest::newRow("set band") << none << QByteArray("SET board.band 1")
                              << QStringList{"SET ok: board.band = 1"};
    // Out-of-range values are refused and never clamped to the nearest bound;
    // boardSettingsAndOnAir checks the band stays 0.
    QTest::newRow("set band 7 is refused, not clamped")
        << none << QByteArray("SET board.band 7")
        << QStringList{"SET error: data out of range [0..2]"};
    QTest::newRow("set band -1 is refused") << none << QByteArray("SET board.band -1")
                                            << QStringList{"SET error: data out of range [0..2]"};
    // A leading plus sign is accepted and dropped from the echo, as with "+0" becoming 0 below.
    QTest::newRow("set band with a sign")
        << none << QByteArray("SET board.band +2") << QStringList{"SET ok: board.band = 2"};
    // Attenuation is bounded on both sides: -40 is below -31 and 5 is above 0.
    QTest::newRow("set attenuation -40 is refused")
        << none << QByteArray("SET board.attn -40")
        << QStringList{"SET error: data out of range [-31..0]"};
    QTest::newRow("set attenuation 5 is refused")
        << none << QByteArray("SET board.attn 5")
        << QStringList{"SET error: data out of range [-31..0]"};
    QTest::newRow("set gain +0 is answered 0")
        << none << QByteArray("SET channel.1.gain +0") << QStringList{"SET ok: channel.1.gain = 0"};
    // The reply shows the value as the store holds it: 9.58e1 is parsed as a number and echoed as
    // 95.8.
    QTest::newRow("set frequency with an exponent is answered as stored")
        << none << QByteArray("SET channel.1.freq 9.58e1")
        << QStringList{"SET ok: channel.1.freq = 95.8"};
    // The sample rate must be one of the listed rates, not merely within a range, and its refusal
    // has its own text.
    QTest::newRow("set sample rate 40000 is refused")
        << none << QByteArray("SET channel.1.rate 40000")
        << QStringList{"SET error: sample rate not one the board runs [32000 44100 48000]"};
    // A negative instance makes the whole key unknown rather than a range error.
    QTest::newRow("set a range from -1 is refused")
        << none << QByteArray("SET channel.-1.freq 95") << QStringList{"SET error: key is unknown"};
    // channel.97 lies past the last channel, so a range ending at 97 is refused as a whole, not
    // cut short.
    QTest::newRow("set a range past the channels is refused")
        << none << QByteArray("SET channel.95-97.gain -2")
        << QStringList{"SET error: key is unknown"};
    // A value that is not a number at all is answered with the range line, not with a separate
    // parse error.
    QTest::newRow("set band no number") << none << QByteArray("SET board.band x")
                                        << QStringList{"SET error: data out of range [0..2]"};
    // After an earlier refused ADD, the later SET's reply must still be the plain range line, so
    // nothing from the earlier command's refusal may leak into it.
    QTest::newRow("a refused whole value names no field of an earlier list refusal")
        << QList<QByteArray>{"ADD tmc.1 0 1 20 30 2 7 8"} << QByteArray("SET board.band x")
        << QStringList{"SET error: data out of range [0..2]"};
    // Integer keys refuse any fraction, even a whole-valued one like -30.0 or an in-range one like
    // 99.9.
    QTest::newRow("set band with a fraction") << none << QByteArray("SET board.band 1.5")
                                              << QStringList{"SET error: data out of range [0..2]"};
    QTest::newRow("set gain with a fraction")
        << none << QByteArray("SET channel.1.gain -30.0")
        << QStringList{"SET error: data out of range [-60..0]"};
    QTest::newRow("set volume with a fraction")
        << none << QByteArray("SET channel.1.volm 99.9")
        << QStringList{"SET error: data out of range [0..100]"};
    QTest::newRow("set used off is no flag") << none << QByteArray("SET channel.4.used off")
                                             << QStringList{"SET error: data out of range [0..1]"};
    QTest::newRow("set channel beyond the last")
        << none << QByteArray("SET channel.97.freq 95") << QStringList{"SET error: key is unknown"};
    // The refused SET must not leave an empty channel.97 group in the store, or this GET would
    // find it.
    QTest::newRow("set channel beyond the last leaves no group")
        << QList<QByteArray>{"SET channel.97.freq 95"} << QByteArray("GET channel.97")
        << QStringList{"GET error: no key channel.97"};
    QTest::newRow("set attenuation")
        << none << QByteArray("SET Board.Attn -12") << QStringList{"SET ok: board.attn = -12"};
    // Both ways to go off air answer "SET modul.offline" and going on answers "SET modul.onair",
    // neither in the "SET ok:" form; each also emits setOnAir (see boardSettingsAndOnAir).
    QTest::newRow("set offline") << none << QByteArray("SET modul.offline 1")
                                 << QStringList{"SET modul.offline"};
    QTest::newRow("set off") << none << QByteArray("SET modul.off")
                             << QStringList{"SET modul.offline"};
    QTest::newRow("set on") << none << QByteArray("SET modul.on") << QStringList{"SET modul.onair"};

    // GET
    QTest::newRow("get") << none << QByteArray("GET channel.1.freq")
                         << QStringList{"channel.1.freq 95.8"};
    // Instances are answered in the order given, 3 before 1, one line per instance.
    QTest::newRow("get instance list")
        << none << QByteArray("get channel.3,1.freq")
        << QStringList{"channel.3.freq 101.1", "channel.1.freq 95.8"};
    // A range is inclusive at both ends and lists unused channels too, as channel.2 with used 0.
    QTest::newRow("get range") << none << QByteArray("GET channel.1-3.used")
                               << QStringList{"channel.1.used 1", "channel.2.used 0",
                                              "channel.3.used 1"};
    // GET's error names the key in the store's form, with a slash between the instance part and
    // the field.
    QTest::newRow("get channel beyond the last")
        << none << QByteArray("GET channel.97.freq")
        << QStringList{"GET error: no key channel.97/freq"};
    QTest::newRow("get board.gmin")
        << none << QByteArray("GET board.gmin") << QStringList{"board.gmin 1"};
    // GET reads instance ranges by SET's rule: one reaching outside the
    // family names no key.
    QTest::newRow("get range outside the family")
        << none << QByteArray("GET tmc.95-2000000000.name")
        << QStringList{"GET error: no key tmc.95-2000000000/name"};
    // A reversed range is not read as 3-5; it names no key.
    QTest::newRow("get reversed range") << none << QByteArray("GET channel.5-3.freq")
                                        << QStringList{"GET error: no key channel.5-3/freq"};
    QTest::newRow("get unknown") << none << QByteArray("GET nosuch")
                                 << QStringList{"GET error: no key nosuch"};
    // A word in the instance place is reported as instance 0.
    QTest::newRow("get unknown with a word for instance")
        << none << QByteArray("GET nosuch.key") << QStringList{"GET error: no key nosuch.0"};
    // ".*" after an instance lists only the fields that instance holds, here freq and used.
    QTest::newRow("get group") << none << QByteArray("GET channel.3.*")
                               << QStringList{"channel.3.freq 101.1", "channel.3.used 1"};
    // Bare "band" and "attn" are read as board.band and board.attn; a fresh rig holds band 0 and
    // attenuation -10.
    QTest::newRow("get band") << none << QByteArray("GET band") << QStringList{"board.band 0"};
    QTest::newRow("get board.band")
        << none << QByteArray("GET board.band") << QStringList{"board.band 0"};
    QTest::newRow("get attenuation")
        << none << QByteArray("GET attn") << QStringList{"board.attn -10"};
    QTest::newRow("get modul") << none << QByteArray("GET modul") << QStringList{"modul.unknown"};
    // Both modul.information and modul.version answer with kInfo.
    QTest::newRow("get modul.info")
        << none << QByteArray("GET modul.information") << QStringList{kInfo};
    QTest::newRow("get modul.version")
        << none << QByteArray("GET modul.version") << QStringList{kInfo};
    QTest::newRow("get alone") << none << QByteArray("GET")
                               << QStringList{"get key example: GET channel.1.freq"};

    // REG and UNR
    QTest::newRow("reg") << none << QByteArray("REG Channel.1") << QStringList{"REG ok: channel.1"};
    QTest::newRow("reg channel beyond the last")
        << none << QByteArray("REG channel.97") << QStringList{"REG error: key is unknown"};
    // The prelude SET over channels 1 and 2 is refused for its rate; REG channel.97 afterwards
    // must still find no such key.
    QTest::newRow("reg after a refused set over channels")
        << QList<QByteArray>{"SET channel.1,2.rate 200"} << QByteArray("REG channel.97")
        << QStringList{"REG error: key is unknown"};
    QTest::newRow("reg channel status beyond the last")
        << none << QByteArray("REG chstatus.200") << QStringList{"REG error: key is unknown"};
    // A wildcard instance can be registered as it stands.
    QTest::newRow("reg every channel")
        << none << QByteArray("REG channel.*.freq") << QStringList{"REG ok: channel.*.freq"};
    // A key can be registered only once; the second REG is refused.
    QTest::newRow("reg twice") << QList<QByteArray>{"REG channel.1"} << QByteArray("REG channel.1")
                               << QStringList{"REG error: key is already registered"};
    QTest::newRow("reg alone") << none << QByteArray("REG")
                               << QStringList{"register key example: REG channel.1"};
    QTest::newRow("unr") << QList<QByteArray>{"REG rds.1.ps"} << QByteArray("UNR rds.1.ps")
                         << QStringList{"UNR ok: rds.1.ps"};
    // "unreg" is taken as UNR, and the reply uses the short form.
    QTest::newRow("unreg") << QList<QByteArray>{"REG rds.1"} << QByteArray("unreg rds.1")
                           << QStringList{"UNR ok: rds.1"};
    QTest::newRow("unr not registered")
        << none << QByteArray("UNR channel.2") << QStringList{"UNR error: key is not registered"};
    QTest::newRow("unr alone") << none << QByteArray("UNR")
                               << QStringList{"unregister key example: UNR channel.1"};

    // ADD and DEL
    QTest::newRow("add item") << none << QByteArray("ADD rds.1.eon. 1 d3a1 2 0 0 0")
                              << QStringList{"ADD ok: rds.1.eon."};
    // ADD also appends to a list value inside an existing item, here the af list of eon item 1.
    QTest::newRow("add to a list value")
        << none << QByteArray("ADD rds.1.eon.1.af 958") << QStringList{"ADD ok: rds.1.eon.1.af"};
    // ADD checks the item's value count as SET does.
    QTest::newRow("add wrong count") << none << QByteArray("ADD rds.1.eon. 1 2")
                                     << QStringList{"ADD error: rds.1.eon. expecting 6 values"};
    QTest::newRow("add to no list")
        << none << QByteArray("ADD channel.1.freq 5")
        << QStringList{"ADD error: channel.1.freq is not a list or list item"};
    QTest::newRow("add unknown") << none << QByteArray("ADD nosuch.1 5")
                                 << QStringList{"ADD error: nosuch.1 key is unknown"};
    // ADD on an instance with no trailing dot appends an item too; the next row shows it becomes
    // tmc.1.2 after items 0 and 1.
    QTest::newRow("add to an instance alone")
        << none << QByteArray("ADD tmc.1 4 5 6 7") << QStringList{"ADD ok: tmc.1"};
    // GET of "tmc.1." lists the numbered items first and then the named fields, with the added
    // item last among the items.
    QTest::newRow("get lists what an instance was given")
        << QList<QByteArray>{"ADD tmc.1 4 5 6 7"} << QByteArray("GET tmc.1.")
        << QStringList{"tmc.1.0 1 0 1500 12345 1", "tmc.1.1 0 1 20 30 2 7 6", "tmc.1.2 4 5 6 7",
                       "tmc.1.name Traffic", "tmc.1.used 1"};
    // ADD may create a new instance, here playlist 77.
    QTest::newRow("add to a new playlist alone")
        << none << QByteArray("ADD playlist.77 x") << QStringList{"ADD ok: playlist.77"};
    // The instance is required: a missing, negative or zero instance makes the key unknown.
    QTest::newRow("add without an instance")
        << none << QByteArray("ADD tmc. 5") << QStringList{"ADD error: tmc. key is unknown"};
    QTest::newRow("add to a playlist without an instance")
        << none << QByteArray("ADD playlist. /x.wav")
        << QStringList{"ADD error: playlist. key is unknown"};
    QTest::newRow("add to a negative instance")
        << none << QByteArray("ADD playlist.-1. x")
        << QStringList{"ADD error: playlist.-1. key is unknown"};
    QTest::newRow("add to instance zero")
        << none << QByteArray("ADD tmc.0. 1 2") << QStringList{"ADD error: tmc.0. key is unknown"};
    // Two refused ADDs come first; GET tmc must then show only instance 1, so neither refusal
    // created a tmc.0 or empty group.
    QTest::newRow("a refused add writes no group")
        << QList<QByteArray>{"ADD tmc. 5", "ADD tmc.0. 1 2"} << QByteArray("GET tmc")
        << QStringList{"tmc.1.0 1 0 1500 12345 1", "tmc.1.1 0 1 20 30 2 7 6", "tmc.1.name Traffic",
                       "tmc.1.used 1"};
    QTest::newRow("add alone") << none << QByteArray("ADD")
                               << QStringList{"add list item example: ADD tmc.1 4 5 6 7]"};
    // Deleting item 0 shifts the later items down; storeChangesBehindReplies checks that tmc.1.0
    // then holds the old item 1.
    QTest::newRow("del item") << none << QByteArray("DEL tmc.1.0")
                              << QStringList{"DEL ok: tmc.1.0"};
    // ".*" deletes every item of the list.
    QTest::newRow("del all items")
        << none << QByteArray("DEL tmc.1.*") << QStringList{"DEL ok: tmc.1.*"};
    QTest::newRow("del missing item")
        << none << QByteArray("DEL tmc.1.7") << QStringList{"DEL error: tmc.1.7 is not set"};
    QTest::newRow("del no list") << none << QByteArray("DEL channel.1.freq")
                                 << QStringList{
                                        "DEL error: channel.1.freq is not a list or list item"};
    QTest::newRow("del unknown") << none << QByteArray("DEL nosuch")
                                 << QStringList{"DEL error: nosuch key is unknown"};
    QTest::newRow("del alone") << none << QByteArray("DEL")
                               << QStringList{
                                      "delete list.item example: DEL rds.1.eon.1 DEL tmc.1.*"};

    // HELP
    QTest::newRow("help") << none << QByteArray("HELP rds.1.tp")
                          << QStringList{"rds.1.tp: rds traffic program bit [0..1] (bool)"};
    // "?" is taken as HELP, and the key is matched in any case; the reply gives the text, range
    // and type.
    QTest::newRow("question mark")
        << none << QByteArray("? Rds.1.TP")
        << QStringList{"rds.1.tp: rds traffic program bit [0..1] (bool)"};
    QTest::newRow("help unknown") << none << QByteArray("HELP nosuch.1.x")
                                  << QStringList{"HELP: no info about nosuch.1.x"};
    QTest::newRow("help alone")
        << none << QByteArray("?")
        << QStringList{"usage: HELP key (get info about key) example: HELP rds.1.tp"};

    // usage lines of the file commands
    QTest::newRow("new alone") << none << QByteArray("NEW") << QStringList{"usage: NEW filename"};
    QTest::newRow("load alone") << none << QByteArray("LOAD")
                                << QStringList{"usage: LOAD filename"};
    QTest::newRow("save alone") << none << QByteArray("SAVE")
                                << QStringList{"usage: SAVE filename"};
}

void TestFMServerCommands::replies()
{
    QFETCH(QList<QByteArray>, before);
    QFETCH(QByteArray, command);
    // A fresh rig per row keeps a prelude or a changed value from reaching another row.
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    // Prelude replies are not checked; the prelude only sets up state.
    for (const QByteArray& line : before)
        client->exchange(line);
    QFETCH(QStringList, replies);
    // Rows whose expected reply is kInfo are read with exchangeBeforeUsage, every other row with
    // exchange.
    if (replies.contains(kInfo))
        QCOMPARE(client->exchangeBeforeUsage(command), replies);
    else
        QCOMPARE(client->exchange(command), replies);
    // The client must not have raised badLineEnd for any reply line.
    QVERIFY(!client->badLineEnd);
}

void TestFMServerCommands::wrongInstancesAreRefusedByGetAsBySet_data()
{
    // key is sent to both SET and GET; getReply is GET's one expected line.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("getReply");
    // GET names the key as it lists it, in the store's form.
    QTest::newRow("range -1 is no range 0-1")
        << QByteArray("channel.-1.freq") << "GET error: no key channel.-1/freq";
    QTest::newRow("range from 0") << QByteArray("channel.0-2.freq")
                                  << "GET error: no key channel.0-2/freq";
    // One bad instance in a comma list refuses the whole key, even though channel.1 exists.
    QTest::newRow("instance 0 in a list")
        << QByteArray("channel.1,0.freq") << "GET error: no key channel.1,0/freq";
    QTest::newRow("channel beyond the last")
        << QByteArray("channel.97.freq") << "GET error: no key channel.97/freq";
    QTest::newRow("range reaching past the channels")
        << QByteArray("channel.95-97.gain") << "GET error: no key channel.95-97/gain";
    QTest::newRow("reversed range")
        << QByteArray("channel.5-3.freq") << "GET error: no key channel.5-3/freq";
    // SET calls this key unknown, while GET reports it as instance 0.
    QTest::newRow("a word for an instance")
        << QByteArray("nosuch.key") << "GET error: no key nosuch.0";
}

// A key whose instances SET refuses is one GET reads for no instance: it
// answers one error line and no value of an instance the list seems to hold.
void TestFMServerCommands::wrongInstancesAreRefusedByGetAsBySet()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, getReply);
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    // 96 lies inside the frequency range, so the refusal can come only from the instance part of
    // the key.
    QCOMPARE(client->exchange("SET " + key + " 96"), QStringList{"SET error: key is unknown"});
    QCOMPARE(client->exchange("GET " + key), QStringList{getReply});
    // channel.1 still holds 95.8, so no refused SET wrote any instance its list or range seemed to
    // include.
    QCOMPARE(client->exchange("GET channel.1.freq"), QStringList{"channel.1.freq 95.8"});
}

// What the replies claim is what the store holds.
void TestFMServerCommands::storeChangesBehindReplies()
{
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    client->exchange("SET channel.1,3.gain -5");
    // The store is read directly, bypassing the server, so the values SET wrote are checked as
    // they are held.
    QCOMPARE(rig.store->get("channel.1.gain").toInt(), -5);
    QCOMPARE(rig.store->get("channel.3.gain").toInt(), -5);
    // A key in double quotes is accepted, and the quotes are not part of the stored key.
    QCOMPARE(client->exchange("SET \"rds.1.rta\" Hello  World"),
             QStringList{"SET ok: rds.1.rta = Hello  World"});
    QCOMPARE(rig.store->get("rds.1.rta").toString(), QString("Hello  World"));
    client->exchange("ADD rds.1.eon. 1 d3a1 2 0 0 0");
    // A fresh rds.1 holds one eon item, so the appended item becomes number 2.
    QCOMPARE(rig.store->get("rds.1.eon.2").toString(), QString("1 d3a1 2 0 0 0"));
    client->exchange("DEL tmc.1.0");
    // Deleting item 0 moved item 1 down to 0 and left no item 1.
    QCOMPARE(rig.store->get("tmc.1.0").toString(), QString("0 1 20 30 2 7 6"));
    QVERIFY(!rig.store->get("tmc.1.1").isValid());
}

// Registrations outlive their client; a client cannot pile them up.
void TestFMServerCommands::registrationsAreBounded()
{
    ServerRig rig;
    auto client = rig.client();
    // The rig may already hold registrations, so the room left is computed from its count instead
    // of assumed.
    QVERIFY(client);
    // room is how many more REG commands fit before the limit is reached.
    const int room = FMServer::kMaxRegistrations - int(rig.server->registrations().size());
    QByteArray lines;
    // All REG lines go out in one exchange, joined by CRLF with none after the last.
    for (int i = 1; i <= room; ++i)
        lines += "REG chinfo." + QByteArray::number(i) + ".playpos\r\n";
    lines.chop(2);
    const QStringList replies = client->exchange(lines);
    // Each line gets its own reply, and the last one, numbered room, is accepted like the rest.
    QCOMPARE(replies.size(), room);
    QCOMPARE(replies.count(QStringLiteral("REG ok: chinfo.%1.playpos").arg(room)), 1);
    QCOMPARE(rig.server->registrations().size(), FMServer::kMaxRegistrations);

    // Once the limit is reached, REG is refused with the limit in the text and the count stays
    // put.
    QCOMPARE(client->exchange("REG rds.1.ps"),
             QStringList{QStringLiteral("REG error: too many registrations (%1)")
                             .arg(FMServer::kMaxRegistrations)});
    QCOMPARE(rig.server->registrations().size(), FMServer::kMaxRegistrations);
    // UNR frees one place, which the next REG takes.
    QCOMPARE(client->exchange("UNR chinfo.1.playpos"), QStringList{"UNR ok: chinfo.1.playpos"});
    QCOMPARE(client->exchange("REG rds.1.ps"), QStringList{"REG ok: rds.1.ps"});
}

void TestFMServerCommands::getOfAFamilyListsEveryKey()
{
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    const QStringList lines = client->exchange("GET channel.*");
    QVERIFY2(lines.contains("channel.1.freq 95.8"), qPrintable(lines.join('|')));
    QVERIFY(lines.contains("channel.1.gain -3"));
    QVERIFY(lines.contains("channel.3.freq 101.1"));
    // Every line must have the form channel.N.field followed by a value, so no other family leaks
    // into a family GET.
    QCOMPARE(lines.filter(QRegularExpression("^channel\\.\\d+\\.\\w+ ")).size(), lines.size());
}

void TestFMServerCommands::boardSettingsAndOnAir()
{
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    // Both spies sit on the server, whose signals go to the main window.
    QSignalSpy band(rig.server.get(), &FMServer::onBand);
    QSignalSpy air(rig.server.get(), &FMServer::setOnAir);

    client->exchange("SET board.band 7");
    // Nothing is emitted for the refused band, and the store keeps band 0.
    QCOMPARE(band.size(), 0); // refused: the board keeps its band
    QCOMPARE(rig.store->band(), 0);
    client->exchange("SET board.band 2");
    QCOMPARE(band.size(), 1);
    QCOMPARE(rig.store->band(), 2);
    QCOMPARE(rig.store->attenuation(), -10);
    client->exchange("SET board.attn -12");
    // Changing the attenuation also emits onBand, so the signal counts band and attenuation
    // changes alike.
    QCOMPARE(band.size(), 2);
    QCOMPARE(rig.store->band(), 2);
    QCOMPARE(rig.store->attenuation(), -12);

    // Every board value with the value in force.
    const QString rand = rig.store->rawValue("board/rand").toString();
    QVERIFY(!rand.isEmpty());
    QStringList board = client->exchange("GET board");
    // The board lines are sorted so the comparison does not depend on the order the server sends
    // them.
    board.sort();
    QCOMPARE(board,
             (QStringList{"board.attn -12", "board.band 2", "board.gmin 1", "board.rand " + rand}));
    QCOMPARE(client->exchange("GET board.rand"), QStringList{"board.rand " + rand});

    client->exchange("SET modul.offline 1");
    client->exchange("SET modul.on");
    client->exchange("SET modul.off");
    // Each of the three modul commands emits setOnAir once, carrying false for offline, true for
    // on, and false for off.
    QCOMPARE(air.size(), 3);
    QCOMPARE(air.at(0).at(0).toBool(), false);
    QCOMPARE(air.at(1).at(0).toBool(), true);
    QCOMPARE(air.at(2).at(0).toBool(), false);
}

// The main window opens the new project while it handles the signal, so
// "LOAD ok:" comes first.
void TestFMServerCommands::newProject()
{
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    QStringList asked;
    QString refusal;
    // The handler runs while the server emits newFile, and its return value is the server's
    // answer: an empty string accepts, and any text becomes the error after "NEW error: ".
    connect(rig.server.get(), &FMServer::newFile, rig.server.get(), [&](const QString& path) {
        asked.append(path);
        if (!refusal.isEmpty())
            return refusal;
        rig.server->setProject(QSharedPointer<FMSettings>::create(path), path);
        return QString();
    });

    // A relative name reaches the handler resolved against the rig's folder, while "NEW ok:"
    // echoes it as typed.
    const QString full = rig.dir.filePath("fresh.fm");
    QCOMPARE(client->exchange("NEW fresh.fm"),
             (QStringList{"LOAD ok: " + full, "NEW ok: fresh.fm"}));
    QCOMPARE(asked, QStringList{full});

    // An absolute path is passed unchanged, and the handler's refusal text is sent back after "NEW
    // error: ".
    refusal = "cannot create /x/y.fm";
    QCOMPARE(client->exchange("NEW /x/y.fm"), QStringList{"NEW error: cannot create /x/y.fm"});
    QCOMPARE(asked.last(), QString("/x/y.fm"));
}

void TestFMServerCommands::loadProject_data()
{
    // In command and replies, %1 stands for the full path of the copied project and is filled in
    // by loadProject.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("replies");
    QTest::newRow("relative name") << QByteArray("LOAD other.fm") << "other.fm"
                                   << "" << QStringList{"LOAD ok: %1"};
    // Double quotes keep a name with a blank as one argument.
    QTest::newRow("name with blanks in quotes")
        << QByteArray("LOAD \"my project.fm\"") << "my project.fm"
        << "" << QStringList{"LOAD ok: %1"};
    QTest::newRow("absolute name") << QByteArray("LOAD %1") << "abs.fm"
                                   << "" << QStringList{"LOAD ok: %1"};
    // The handler's refusal text becomes the reply after "LOAD error: ".
    QTest::newRow("refused") << QByteArray("LOAD bad.fm") << "bad.fm"
                             << "file cannot be read"
                             << QStringList{"LOAD error: file cannot be read"};
}

// The test stands in for the main window: it loads the file into a new
// store and hands it over, or refuses it.
void TestFMServerCommands::loadProject()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    QFETCH(QStringList, replies);
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    // copyProject places the file in the rig and returns the full path the server must resolve the
    // name to.
    const QString full = rig.copyProject(file);
    connect(rig.server.get(), &FMServer::loadFile, rig.server.get(), [&](const QString& path) {
        // A wrong path is refused with its own text, so a resolving error shows up as a reply
        // mismatch.
        if (path != full)
            return QStringLiteral("unexpected path ") + path;
        if (!refusal.isEmpty())
            return refusal;
        rig.server->setProject(QSharedPointer<FMSettings>::create(path), path);
        return QString();
    });
    command.replace("%1", full.toUtf8());
    replies.replaceInStrings("%1", full);
    QCOMPARE(client->exchange(command), replies);
    // On success the served project is the loaded file; on refusal the server keeps the rig's
    // original store.
    if (refusal.isEmpty())
        QCOMPARE(rig.server->project()->fileName(), full);
    else
        QCOMPARE(rig.server->project(), rig.store);
}

void TestFMServerCommands::saveProject_data()
{
    // dirty makes a change before saving, written is whether the handler reports success, and
    // clears is whether it clears the store's change flag.
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("clears");
    QTest::addColumn<QString>("reply");
    QTest::newRow("written") << false << true << false << "SAVE ok: copy.fm";
    QTest::newRow("not written, with the reason")
        << false << false << false << "SAVE error: copy.fm: disk full";
    // A save the handler reports as written still fails while the store is marked changed, and
    // this error carries no reason.
    QTest::newRow("written but still changed") << true << true << false << "SAVE error: copy.fm";
    QTest::newRow("changes written and cleared by the saver")
        << true << true << true << "SAVE ok: copy.fm";
}

void TestFMServerCommands::saveProject()
{
    QFETCH(bool, dirty);
    QFETCH(bool, written);
    QFETCH(bool, clears);
    ServerRig rig;
    auto client = rig.client();
    rig.quieten(*client);
    if (dirty)
        client->exchange("SET channel.1.gain -20");
    QStringList asked;
    connect(rig.server.get(), &FMServer::saveFile, rig.server.get(), [&](const QString& path) {
        asked.append(path);
        if (written && clears)
            rig.store->clearDirty();
        return written ? QString() : QStringLiteral("disk full");
    });
    // value(0) takes the first reply line, or an empty string if none came, and compares it with
    // the reply column.
    QTEST(client->exchange("SAVE copy.fm").value(0), "reply");
    // The name is resolved against the rig's folder before it reaches the handler.
    QCOMPARE(asked, QStringList{rig.dir.filePath("copy.fm")});
}

void TestFMServerCommands::changeDirectory()
{
    ServerRig rig;
    // The folders exist before the client connects, so every CD target but "nowhere" is valid.
    QDir(rig.dir.path()).mkpath("music/rock");
    auto client = rig.client();
    QSignalSpy cd(rig.server.get(), &FMServer::onCD);
    const QString root = QDir(rig.dir.path()).absolutePath();

    // A relative path is taken from the current folder, and the reply gives the absolute result.
    QCOMPARE(client->exchange("CD music/rock"), QStringList{"path " + root + "/music/rock"});
    QCOMPARE(client->exchange("CD .."), QStringList{"path " + root + "/music"});
    // CD with no argument reports the current folder and leaves it unchanged.
    QCOMPARE(client->exchange("CD"), QStringList{"path " + root + "/music"});
    // An invalid path is refused and the current folder is kept.
    QCOMPARE(client->exchange("CD nowhere"),
             QStringList{"path invalid, current: " + root + "/music"});
    QCOMPARE(client->exchange("CD " + root.toUtf8()), QStringList{"path " + root});
    QCOMPARE(rig.server->currentDirectory(), root);
    // Four of the five CD commands emit onCD; the first carries music/rock and the last the root.
    QCOMPARE(cd.size(), 4);
    QCOMPARE(cd.at(0).at(0).toString(), root + "/music/rock");
    QCOMPARE(cd.at(3).at(0).toString(), root);
}

void TestFMServerCommands::listDirectory_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("entries");
    // With no filter, DIR lists folders and only .fm files, so b.wav is left out; hidden entries
    // never appear.
    QTest::newRow("project files and folders")
        << QByteArray("DIR") << ""
        << QStringList{"dir music", "dir zeta", "file a.fm", "file project.fm"};
    // LS is taken as the list command, and its filter applies to files only, so folders are still
    // listed.
    QTest::newRow("filter in the current folder")
        << QByteArray("LS *.wav") << "" << QStringList{"dir music", "dir zeta", "file b.wav"};
    QTest::newRow("folder and filter")
        << QByteArray("list music *.mp3") << "/music" << QStringList{"file song.mp3"};
    QTest::newRow("folder alone lists its projects")
        << QByteArray("DIR music") << "/music" << QStringList{"file set.fm"};
    // An empty folder answers only the path line.
    QTest::newRow("empty folder") << QByteArray("DIR zeta") << "/zeta" << QStringList{};
    // ".." is resolved, so the listing and the path line are those of the root.
    QTest::newRow("parent") << QByteArray("DIR music/..") << ""
                            << QStringList{"dir music", "dir zeta", "file a.fm", "file project.fm"};
}

void TestFMServerCommands::listDirectory()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, path);
    QFETCH(QStringList, entries);
    ServerRig rig;
    QDir root(rig.dir.path());
    root.mkpath("music");
    root.mkpath("zeta");
    // A hidden folder and a hidden .fm file exist so the rows can show they are left out.
    root.mkpath(".hidden");
    for (const char* name : {"a.fm", "b.wav", ".secret.fm", "music/song.mp3", "music/set.fm"}) {
        // Opening for writing creates each file empty, which is enough for it to be listed.
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto client = rig.client();
    rig.quieten(*client);
    const QString rootPath = root.absolutePath();
    // The reply is a path line for the folder listed, followed by its entries.
    QCOMPARE(client->exchange(command), QStringList{"path " + rootPath + path} + entries);
}

QTEST_MAIN(TestFMServerCommands)
#include "tst_fmservercommands.moc"
