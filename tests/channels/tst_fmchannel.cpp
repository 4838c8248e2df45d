// One channel strip on the store of a temporary project: the tool tips of
// its source fields, following the song's sample rate, the popup sliders,
// the channel dialog through the modal seam and the remote RDS mark.
#include "KeyRecorder.h"

#include "channels/FMChannel.h"
#include "channels/Lister.h"
#include "channels/OnOff.h"
#include "channels/Slider.h"
#include "gui/ModalQuestions.h"
#include "settings/FMSettings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using Keys = QList<std::pair<QString, QString>>;
// Channel number handed to every strip and to channel() lookups; the ini and dotted keys in the
// data spell the 5 out literally, so they must be changed together with this value.
constexpr int kChannel = 5;
// Upper bound for the QTRY waits on a slider hiding after focus loss; QTRY polls, so a run ends as
// soon as the condition holds.
constexpr int kWaitMs = 30000;

// A strip of channel 5 on a project holding the given keys (ini form).
class StripKit
{
public:
    // Writes the keys to an ini file in the temporary directory, then opens that file as the store
    // and shows a strip of channel 5 on it. The fixed size of 420 by 60 gives the fields a known
    // width for the pixel checks, and the final settle lets queued updates reach the labels before
    // any assertion.
    explicit StripKit(const Keys& keys)
    {
        const QString file = dir.filePath(QStringLiteral("p.fm"));
        {
            // Kept in its own block: the QSettings destructor writes the file, so every key is on
            // disk before FMSettings opens it.
            QSettings project(file, QSettings::IniFormat);
            // Ini keys use the group/name form such as channel.5/used, while the store's get, set
            // and publish use the dotted form channel.5.used; each key is written in order, so a
            // later duplicate wins.
            for (const auto& [key, value] : keys)
                project.setValue(key, value);
        }
        store = QSharedPointer<FMSettings>::create(file);
        strip = std::make_unique<FMChannel>(kChannel);
        strip->resize(420, 60);
        strip->show();
        strip->refresh(store);
        settle();
    }

    // Delivers posted events first, then processes the rest. Every change the strip learns of
    // through the event loop needs this before its labels can be compared.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Looks the label up by object name; it returns null for an unknown name, and the tests
    // dereference the result directly.
    QLabel* field(const char* name) const { return strip->findChild<QLabel*>(QLatin1String(name)); }

    // Pushes a value through the store and settles, so the strip has reacted before the caller
    // checks it.
    void publish(const QString& key, const QVariant& value)
    {
        store->publish(key, value);
        settle();
    }

    // Declared first so it is destroyed last: members go in reverse order, so the strip, then the
    // store, are gone before the directory and its file are removed.
    QTemporaryDir dir;
    QSharedPointer<FMSettings> store;
    std::unique_ptr<FMChannel> strip;
};

// Makes channel 5 used at 95.8 and appends the extra keys after these two, so an extra key of the
// same name overrides them when the constructor writes them in order.
Keys channelUsing(const Keys& more)
{
    Keys keys{{QStringLiteral("channel.5/used"), QStringLiteral("1")},
              {QStringLiteral("channel.5/freq"), QStringLiteral("95.8")}};
    return keys + more;
}

// One operator step in an open slider and what follows from it: the value
// stored, the text in the value box and the reason the popup gives (empty:
// none, and no red frame).
struct RefusalStep
{
    // The step: "open" clicks the field, a key name from the test's map presses that key, anything
    // else presses its first character.
    QString action;
    // Expected stored value as text; the test compares it numerically, so "100" matches a stored
    // 100.0.
    QString stored;
    // Expected text of the slider's value box after the step.
    QString text;
    // Expected popup tool tip; empty means no reason shown, and then the test also expects no red
    // frame.
    QString tip;
};
using RefusalSteps = QList<RefusalStep>;

} // namespace

// Registers the struct with the meta type system so it can sit in a QTest data column.
Q_DECLARE_METATYPE(RefusalStep)

class TestFMChannel : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before every test function, so none of them inherits a queued dialog action
    // or answer count from an earlier one; configDialogThroughTheSeam counts unanswered questions
    // from this state.
    void init()
    {
        ModalQuestions::setUnattended(true);
        ModalQuestions::clear();
    }
    // Each name_data slot adds the columns that the slot of the same name reads with QFETCH; QTest
    // runs that slot once per row added with newRow.
    void audioToolTip_data();
    void audioToolTip();
    void rdsToolTip_data();
    void rdsToolTip();
    void logFilesFollowTheSource();
    void automaticAfList();
    void playRate_data();
    void playRate();
    void frequencyText_data();
    void frequencyText();
    void sliderOpensAndClosesOnTheLabel();
    void sliderHidesAfterLosingTheFocus();
    void typingInTheSliderWritesTheKey_data();
    void typingInTheSliderWritesTheKey();
    void frequencySliderWritesOnlyWhatTheOperatorChose_data();
    void frequencySliderWritesOnlyWhatTheOperatorChose();
    void sliderSaysWhyItRefuses_data();
    void sliderSaysWhyItRefuses();
    void bandChangeKeepsTheStoredSwitch();
    void choosersWriteTheSource_data();
    void choosersWriteTheSource();
    void configDialogThroughTheSeam();
    void remoteRdsMark();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void unusedSourceIsDropped();
    void playPositionMark();
    void playPositionMarkKeepsItsPlaceWhenTheStripGrows();
    void movingMarkLeavesNoTraceOnScreen();
    void playPositionMarkOutlivesOtherChanges_data();
    void playPositionMarkOutlivesOtherChanges();
    void hiddenStripMarksTheNewestPositionWhenShown();
    void closedChooserKeepsItsColoursWhileTheMarkMoves();
    void playPositionFollowsTheProject_data();
    void playPositionFollowsTheProject();
    void openingLeavesTheProjectClean_data();
    void openingLeavesTheProjectClean();
};

// Rows give the project keys, a now-playing song to publish (empty: none), and the expected label
// text and tool tip. The audio type 0, 1 or 2 decides the word after "Audio Quelle:", and a file
// adds its path on a second line.
void TestFMChannel::audioToolTip_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    const Keys sine{{"channel.5/idaudio", "2"}, {"audio.2/name", "Ton"}, {"audio.2/type", "0"}};
    QTest::newRow("sine") << sine << QString() << "Ton"
                          << "Audio Quelle: Sinus";
    QTest::newRow("ramp") << Keys{{"channel.5/idaudio", "2"},
                                  {"audio.2/name", "R"},
                                  {"audio.2/type", "1"}}
                          << QString() << "R"
                          << "Audio Quelle: Rampe";
    QTest::newRow("file") << Keys{{"channel.5/idaudio", "2"},
                                  {"audio.2/name", "F"},
                                  {"audio.2/type", "2"},
                                  {"audio.2/file", "/music/a.flac"}}
                          << QString() << "F"
                          << "Audio Quelle: Datei\n/music/a.flac";
    // A file naming Playlist.3 whose playlist.3 has a name shows that name in parentheses after
    // the file, and the published song on the next line.
    QTest::newRow("a playlist in its own case") << Keys{{"channel.5/idaudio", "2"},
                                                        {"audio.2/name", "P"},
                                                        {"audio.2/type", "2"},
                                                        {"audio.2/file", "Playlist.3"},
                                                        {"playlist.3/name", "Rock"}}
                                                << "Artist - Song"
                                                << "P"
                                                << "Audio Quelle: Playlist.3 (Rock)\nArtist - Song";
    // The file is spelled playlist.4 and no playlist.4 name exists, so the tip shows the file text
    // with nothing added.
    QTest::newRow("a playlist without a name") << Keys{{"channel.5/idaudio", "2"},
                                                       {"audio.2/name", "P"},
                                                       {"audio.2/type", "2"},
                                                       {"audio.2/file", "playlist.4"}}
                                               << QString() << "P"
                                               << "Audio Quelle: playlist.4";
    // Without an idaudio key the label shows the placeholder and the tool tip stays empty.
    QTest::newRow("no audio") << Keys{} << QString() << "<kein Audio>" << QString();
}

void TestFMChannel::audioToolTip()
{
    QFETCH(Keys, keys);
    QFETCH(QString, song);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    StripKit kit(channelUsing(keys));
    // Publishes only a non-empty song, so most rows check a strip that never got any playing
    // information.
    if (!song.isEmpty())
        kit.publish(QStringLiteral("chinfo.5.playing"), song);
    QCOMPARE(kit.field("audio")->text(), text);
    QCOMPARE(kit.field("audio")->toolTip(), tip);
}

// Every tip starts with the source number and its PS in brackets. Rows check what may follow: a
// TMC source line, a bit error rate line only when err is 128, a manual AF line only when afu is
// 1, and a file line when fused is set.
void TestFMChannel::rdsToolTip_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    const Keys source{{"channel.5/idrds", "1"}, {"rds.1/name", "Eins"}, {"rds.1/ps", "RADIO 1"}};
    QTest::newRow("name and PS") << source << "Eins"
                                 << "RDS Quelle Nr. 1 [RADIO 1]";
    QTest::newRow("TMC source and bit errors")
        << source + Keys{{"rds.1/tmcsi", "2"},
                         {"tmc.2/name", "Verkehr"},
                         {"rds.1/err", "128"},
                         {"rds.1/ber", "5"}}
        << "Eins"
        << "RDS Quelle Nr. 1 [RADIO 1]\nTMC Quelle: Verkehr\nBitfehlerrate: 5%";
    QTest::newRow("bit error rate without injection is left out")
        << source + Keys{{"rds.1/err", "5"}, {"rds.1/ber", "5"}} << "Eins"
        << "RDS Quelle Nr. 1 [RADIO 1]";
    // The manual list 958 1530 is expected to show as 95.8 and 153k, matching the row name's kHz
    // entry.
    QTest::newRow("a manual MF entry in kHz")
        << source + Keys{{"rds.1/afu", "1"}, {"rds.1/afs", "958 1530"}} << "Eins"
        << "RDS Quelle Nr. 1 [RADIO 1]\nAF man 95.8 153k";
    QTest::newRow("manual list switched off")
        << source + Keys{{"rds.1/afu", "0"}, {"rds.1/afs", "958 1530"}} << "Eins"
        << "RDS Quelle Nr. 1 [RADIO 1]";
    // With fused set, the label shows the file's base name and the tip lists the file path; the
    // manual AF line is absent here even though afu is 1.
    QTest::newRow("sent from a file")
        << source + Keys{{"rds.1/fused", "true"}, {"rds.1/files", "/logs/morning.rds"},
                         {"rds.1/err", "128"},    {"rds.1/ber", "3"},
                         {"rds.1/afu", "1"},      {"rds.1/afs", "958"}}
        << "morning.rds"
        << "RDS Quelle Nr. 1 [RADIO 1]\naus Datei: /logs/morning.rds\nBitfehlerrate: 3%";
    // Files listed without fused change nothing: the label keeps the source name and the AF line
    // still shows.
    QTest::newRow("files listed, not played")
        << source +
               Keys{{"rds.1/files", "/logs/morning.rds"}, {"rds.1/afu", "1"}, {"rds.1/afs", "958"}}
        << "Eins"
        << "RDS Quelle Nr. 1 [RADIO 1]\nAF man 95.8";
    // A channel.5/rds key in the ini alone would not test the published path; rdsToolTip publishes
    // it under the dotted key, and the tip must still carry no file line.
    QTest::newRow("the encoder's text is no file")
        << source + Keys{{"channel.5/rds", "CH05 TST"}} << "Eins"
        << "RDS Quelle Nr. 1 [RADIO 1]";
    QTest::newRow("no RDS") << Keys{} << "<kein RDS>" << QString();
}

// Runs each RDS row on a fresh strip and compares the rds label's text and tip.
void TestFMChannel::rdsToolTip()
{
    QFETCH(Keys, keys);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    StripKit kit(channelUsing(keys));
    // The engine's text reaches the strip as a change of the channel's key.
    for (const auto& [key, value] : keys)
        if (key == QLatin1String("channel.5/rds"))
            kit.publish(QStringLiteral("channel.5.rds"), value);
    QCOMPARE(kit.field("rds")->text(), text);
    QCOMPARE(kit.field("rds")->toolTip(), tip);
}

// Switching the source's log files on and off shows at once.
void TestFMChannel::logFilesFollowTheSource()
{
    // The source lists one log file but fused is not set, so the label starts with the source
    // name.
    StripKit kit(channelUsing({{"channel.5/idrds", "1"},
                               {"rds.1/name", "Eins"},
                               {"rds.1/ps", "RADIO 1"},
                               {"rds.1/files", "/logs/a.txt"}}));
    QLabel* rds = kit.field("rds");
    QCOMPARE(rds->text(), QStringLiteral("Eins"));
    // Setting fused through the store switches the label to the file's base name without a new
    // refresh.
    kit.store->set(QStringLiteral("rds.1.fused"), 1);
    StripKit::settle();
    QCOMPARE(rds->text(), QStringLiteral("a.txt"));
    // Two files show as their base names joined by a comma and a space, and the tip lists the full
    // paths.
    kit.store->set(QStringLiteral("rds.1.files"), QStringList{"/logs/a.txt", "/logs/b.txt"});
    StripKit::settle();
    QCOMPARE(rds->text(), QStringLiteral("a.txt, b.txt"));
    QCOMPARE(rds->toolTip(),
             QStringLiteral("RDS Quelle Nr. 1 [RADIO 1]\naus Datei: /logs/a.txt, /logs/b.txt"));
    // Clearing fused brings back the source name and drops the file line from the tip.
    kit.store->set(QStringLiteral("rds.1.fused"), 0);
    StripKit::settle();
    QCOMPARE(rds->text(), QStringLiteral("Eins"));
    QCOMPARE(rds->toolTip(), QStringLiteral("RDS Quelle Nr. 1 [RADIO 1]"));
}

// The automatic list is the store's, built from the used channels on the
// source; the strip shows it in MHz, its own channel first.
void TestFMChannel::automaticAfList()
{
    // Channel 6 is also used on RDS source 1, at 100.0, and afu 2 is set for the source; the
    // expected tip lists 95.8 before 100.0, its own channel first.
    StripKit kit(channelUsing({{"channel.5/idrds", "1"},
                               {"rds.1/name", "Eins"},
                               {"rds.1/ps", "EINS"},
                               {"rds.1/afu", "2"},
                               {"channel.6/used", "1"},
                               {"channel.6/freq", "100.0"},
                               {"channel.6/idrds", "1"}}));
    // A second strip for channel 6 is refreshed against the same store before the automatic list
    // is built.
    FMChannel neighbour(6);
    neighbour.refresh(kit.store);
    kit.store->updateAutoAF(true);
    StripKit::settle();
    QCOMPARE(kit.field("rds")->toolTip(),
             QStringLiteral("RDS Quelle Nr. 1 [EINS]\nAF auto 95.8 100.0 MHz"));
}

// Columns: whether channel.5/auto is set, the stored rate, the rate published as playing, and the
// rate expected in the store afterwards.
void TestFMChannel::playRate_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("played");
    QTest::addColumn<int>("stored");
    QTest::newRow("follows a different rate") << true << 44100 << 48000 << 48000;
    QTest::newRow("an equal rate writes nothing") << true << 44100 << 44100 << 44100;
    QTest::newRow("without the flag nothing") << false << 44100 << 32000 << 44100;
    // A published rate of 0 leaves the stored 32000, even with the flag set.
    QTest::newRow("rate 0 is no song") << true << 32000 << 0 << 32000;
}

// Publishes a playing rate and checks both the stored rate and how often channel.5.rate was
// announced.
void TestFMChannel::playRate()
{
    QFETCH(bool, automatic);
    QFETCH(int, rate);
    QFETCH(int, played);
    QFETCH(int, stored);
    StripKit kit(channelUsing(
        {{"channel.5/auto", automatic ? "1" : "0"}, {"channel.5/rate", QString::number(rate)}}));
    KeyRecorder recorder;
    // The recorder listens on the rate key from here on, so changes made while the kit was built
    // are not counted.
    kit.store->subscribe(QStringLiteral("channel.5.rate"), &recorder);
    kit.publish(QStringLiteral("chinfo.5.playrate"), played);
    recorder.collect();
    QCOMPARE(kit.store->channel(kChannel).rate, stored);
    // Exactly one announcement is expected when the rate changed and none otherwise; with 44100
    // both stored and played, a write of the same value would show up as a count of 1.
    QCOMPARE(recorder.count(), stored == rate ? 0 : 1);
}

void TestFMChannel::frequencyText_data()
{
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("shown");
    QTest::newRow("100.0") << "100.0"
                           << "100.00 MHz";
    QTest::newRow("87.555") << "87.555"
                            << "87.555 MHz";
    QTest::newRow("95.8") << "95.8"
                          << "95.80 MHz";
    QTest::newRow("95.805") << "95.805"
                            << "95.805 MHz";
}

void TestFMChannel::frequencyText()
{
    QFETCH(QString, freq);
    QFETCH(QString, shown);
    // No used key is written, so the label's format is checked on an unused channel.
    StripKit kit({{"channel.5/freq", freq}});
    QCOMPARE(kit.field("freq")->text(), shown);
}

// Clicking the frequency label toggles its slider, which opens on the stored 95.8. Its height is
// the larger of the label's height and 33, and its width is 14 times that: a label of 20 pixels
// gives a slider of 33 by 462.
void TestFMChannel::sliderOpensAndClosesOnTheLabel()
{
    StripKit kit(channelUsing({}));
    QLabel* freq = kit.field("freq");
    Slider* slider = kit.strip->frequencySlider();
    QTest::mouseClick(freq, Qt::LeftButton);
    QVERIFY(slider->isVisible());
    QCOMPARE(slider->value(), 95.8);
    QCOMPARE(slider->height(), std::max(freq->height(), 33));
    QCOMPARE(slider->width(), 14 * slider->height());
    QTest::mouseClick(freq, Qt::LeftButton);
    QVERIFY(!slider->isVisible());
    QTest::mouseClick(freq, Qt::LeftButton);
    QVERIFY(slider->isVisible());
    // Another field's slider closes the first.
    QTest::mouseClick(kit.field("volm"), Qt::LeftButton);
    // Only checks that the volume slider opened; the state of the frequency slider is not checked.
    QVERIFY(kit.strip->volumeSlider()->isVisible());
}

// The focus loss is a synthetic FocusOut event sent straight to the slider; the hide is then
// awaited with QTRY.
void TestFMChannel::sliderHidesAfterLosingTheFocus()
{
    StripKit kit(channelUsing({}));
    Slider* slider = kit.strip->gainSlider();
    QTest::mouseClick(kit.field("gain"), Qt::LeftButton);
    QVERIFY(slider->isVisible());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(slider, &out);
    QTRY_VERIFY_WITH_TIMEOUT(!slider->isVisible(), kWaitMs);
}

// The keys column is a space-separated list: "Return" presses Enter, any other item presses its
// first character.
void TestFMChannel::typingInTheSliderWritesTheKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("frequency") << "freq"
                               << "9 7 . 3 5 Return"
                               << "channel.5.freq"
                               << "97.35"; // GET answers the normal form
    // Typing 1 and 2 in the gain slider is expected to store -12, so typed gain digits count as a
    // negative value.
    QTest::newRow("gain") << "gain"
                          << "1 2 Return"
                          << "channel.5.gain"
                          << "-12";
    QTest::newRow("volume") << "volm"
                            << "7 7 Return"
                            << "channel.5.volm"
                            << "77";
}

// Opens the field's slider, types the keys into it, and expects the dotted key to hold the value
// and the slider to be closed.
void TestFMChannel::typingInTheSliderWritesTheKey()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, key);
    QFETCH(QString, value);
    StripKit kit(channelUsing({}));
    QTest::mouseClick(kit.field(qPrintable(field)), Qt::LeftButton);
    // Falls back to the focus widget, then takes whichever of the three sliders is visible after
    // the click.
    QWidget* slider = QApplication::focusWidget();
    for (Slider* s :
         {kit.strip->frequencySlider(), kit.strip->gainSlider(), kit.strip->volumeSlider()})
        if (s->isVisible())
            slider = s;
    for (const QString& k : keys.split(QLatin1Char(' '))) {
        if (k == QLatin1String("Return"))
            QTest::keyClick(slider, Qt::Key_Return);
        else
            QTest::keyClick(slider, k.at(0).toLatin1());
        // Grabbing paints the open slider as the screen would, so code that runs while painting
        // runs after each key.
        if (slider->isVisible())
            slider->grab();
    }
    StripKit::settle();
    QCOMPARE(kit.store->get(key).toString(), value);
    QVERIFY(!slider->isVisible());
}

using Steps = QList<std::pair<QString, double>>;

// Each step with the frequency stored after it. "open" and "click" click the
// field (a second click closes the slider), "focus" takes the focus away;
// anything else is a key pressed in the open slider.
void TestFMChannel::frequencySliderWritesOnlyWhatTheOperatorChose_data()
{
    // Columns: the board band, the stored frequency and the steps. The channel is unused, so only
    // the slider's writes are under test.
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<Steps>("steps");
    // Band 1 does not hold 98.0; opening, Escape, opening again and a second click must all leave
    // the stored 98.0 untouched.
    QTest::newRow("opening outside a narrower band writes nothing")
        << "1"
        << "98.0" << Steps{{"open", 98.0}, {"Esc", 98.0}, {"open", 98.0}, {"click", 98.0}};
    QTest::newRow("typed digits wait for Return")
        << "0"
        << "100.0" << Steps{{"open", 100.0}, {"9", 100.0}, {"9", 100.0}, {"Return", 99.0}};
    QTest::newRow("Escape drops typed digits")
        << "0"
        << "100.0" << Steps{{"open", 100.0}, {"9", 100.0},    {"9", 100.0},
                            {"Esc", 100.0},  {"open", 100.0}, {"Return", 100.0}};
    QTest::newRow("losing the focus drops typed digits")
        << "0"
        << "100.0" << Steps{{"open", 100.0},  {"9", 100.0},    {"9", 100.0},
                            {"focus", 100.0}, {"open", 100.0}, {"Return", 100.0}};
    QTest::newRow("a second click drops typed digits")
        << "0"
        << "100.0" << Steps{{"open", 100.0},  {"9", 100.0},    {"9", 100.0},
                            {"click", 100.0}, {"open", 100.0}, {"Return", 100.0}};
    // Each arrow key writes a step of 0.001 at once (100.0, then 100.001, then 100.002), and
    // Escape brings back the value from before opening.
    QTest::newRow("arrow keys write at once, Escape takes them back")
        << "0"
        << "100.0"
        << Steps{{"open", 100.0}, {"Right", 100.001}, {"Right", 100.002}, {"Esc", 100.0}};
    // Left from 98.0 outside band 1 is expected to store 95.0, the end of that band.
    QTest::newRow("an arrow key outside the band lands on its end")
        << "1"
        << "98.0" << Steps{{"open", 98.0}, {"Left", 95.0}};
}

// Runs the steps on one strip and checks the stored frequency after each of them, so a failure
// names the step that wrote a wrong value.
void TestFMChannel::frequencySliderWritesOnlyWhatTheOperatorChose()
{
    QFETCH(QString, band);
    QFETCH(QString, freq);
    QFETCH(Steps, steps);
    StripKit kit({{"board/band", band}, {"channel.5/used", "0"}, {"channel.5/freq", freq}});
    Slider* slider = kit.strip->frequencySlider();
    for (const auto& [step, stored] : steps) {
        if (step == QLatin1String("open") || step == QLatin1String("click")) {
            QTest::mouseClick(kit.field("freq"), Qt::LeftButton);
        } else if (step == QLatin1String("focus")) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(slider, &out);
            QTRY_VERIFY_WITH_TIMEOUT(!slider->isVisible(), kWaitMs);
        } else if (step == QLatin1String("Esc")) {
            QTest::keyClick(slider, Qt::Key_Escape);
        } else if (step == QLatin1String("Return")) {
            QTest::keyClick(slider, Qt::Key_Return);
        } else if (step == QLatin1String("Right") || step == QLatin1String("Left")) {
            QTest::keyClick(slider, step == QLatin1String("Right") ? Qt::Key_Right : Qt::Key_Left);
        } else {
            QTest::keyClick(slider, step.at(0).toLatin1());
        }
        // Painted as on screen after every step.
        if (slider->isVisible())
            slider->grab();
        StripKit::settle();
        // qFuzzyCompare is relative; with frequencies near 100 it still tells 100.001 from 100.0.
        QVERIFY2(qFuzzyCompare(kit.store->get(QStringLiteral("channel.5.freq")).toDouble(), stored),
                 qPrintable(
                     QStringLiteral("after %1: %2")
                         .arg(step, kit.store->get(QStringLiteral("channel.5.freq")).toString())));
    }
}

// A band that does not hold the carrier shows the channel off, as the board
// has it, and says why; the operator's switch stays stored, so the channel
// is back on air with a band that holds it.
void TestFMChannel::bandChangeKeepsTheStoredSwitch()
{
    // Band 0 holds 98.0, so the channel starts on, with no reason in the strip's tool tip.
    StripKit kit({{"board/band", "0"}, {"channel.5/used", "1"}, {"channel.5/freq", "98.0"}});
    auto* use = kit.strip->findChild<OnOff*>(QStringLiteral("use"));
    QVERIFY(use);
    QVERIFY(use->on);
    QCOMPARE(kit.strip->toolTip(), QString());

    int band = 1;
    int attn = 0;
    // Band 1 does not hold 98.0; the switch must show off with a reason, while channel.5.used
    // stays "1" in the store.
    kit.store->setBandAttn(band, attn);
    StripKit::settle();
    QCOMPARE(kit.store->get(QStringLiteral("channel.5.used")).toString(), QStringLiteral("1"));
    QVERIFY(!use->on);
    // Only the start of the reason is checked; the rest of the text is not fixed here.
    QVERIFY2(kit.strip->toolTip().startsWith(QStringLiteral("98 MHz liegt außerhalb des Bands")),
             qPrintable(kit.strip->toolTip()));
    // A click cannot switch it on while outside.
    QTest::mouseClick(use, Qt::LeftButton);
    StripKit::settle();
    QVERIFY(!use->on);
    QCOMPARE(kit.store->get(QStringLiteral("channel.5.used")).toString(), QStringLiteral("1"));

    // Going back to band 0 must turn the switch on again and clear the reason, with no write to
    // the used key at any point.
    band = 0;
    kit.store->setBandAttn(band, attn);
    StripKit::settle();
    QVERIFY(use->on);
    QCOMPARE(kit.store->get(QStringLiteral("channel.5.used")).toString(), QStringLiteral("1"));
    QCOMPARE(kit.strip->toolTip(), QString());
}

// Each row opens a slider and checks stored value, box text, tip and frame after every step. In
// the first, typing 1 and 2 shows 12; a 0 would give 120, outside the band, so the box keeps 12
// and says why. Return on 12 is refused with "nichts gespeichert", and two Backspaces and 9, 5,
// Return store 95.
void TestFMChannel::sliderSaysWhyItRefuses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("key");
    QTest::addColumn<RefusalSteps>("steps");
    const QString fm = QStringLiteral("87.500 bis 108.000 MHz");
    QTest::newRow("a frequency digit beyond the band")
        << "freq" << Keys{{"channel.5/freq", "100.0"}} << "channel.5.freq"
        << RefusalSteps{
               {"open", "100", "100.000", ""},
               {"1", "100", "1", ""},
               {"2", "100", "12", ""},
               {"0", "100", "12", "120 MHz liegt außerhalb von " + fm},
               {"Return", "100", "12", "12 MHz liegt außerhalb von " + fm + ": nichts gespeichert"},
               {"BS", "100", "1", ""},
               {"BS", "100", "", ""},
               {"9", "100", "9", ""},
               {"5", "100", "95", ""},
               {"Return", "95", "95", ""}};
    QTest::newRow("Return on a carrier outside a narrower band")
        << "freq" << Keys{{"board/band", "1"}, {"channel.5/freq", "98.0"}} << "channel.5.freq"
        << RefusalSteps{
               {"open", "98", "98.000", ""},
               {"Return", "98", "98.000",
                "98.000 MHz liegt außerhalb von 76.000 bis 95.000 MHz: nichts gespeichert"},
               {"Esc", "98", "98.000", ""}};
    // Typed 7 shows as -7; a 0 would give -70, beyond -60, and is refused. Right then steps from
    // the stored -6, not the typed -7, and writes -5 at once.
    QTest::newRow("a gain digit beyond its end, then a valid one")
        << "gain" << Keys{{"channel.5/gain", "-6"}} << "channel.5.gain"
        << RefusalSteps{{"open", "-6", "-6", ""},
                        {"7", "-6", "-7", ""},
                        {"0", "-6", "-7", "-70 dB liegt außerhalb von -60 bis 0 dB"},
                        {"Right", "-5", "-5", ""},
                        {"Return", "-5", "-5", ""}};
}

// Drives one slider through the steps of a row and checks the store, the box, the tip, visibility
// and the red frame after each step.
void TestFMChannel::sliderSaysWhyItRefuses()
{
    QFETCH(QString, field);
    QFETCH(Keys, keys);
    QFETCH(QString, key);
    QFETCH(RefusalSteps, steps);
    static const QMap<QString, Qt::Key> named{{QStringLiteral("Return"), Qt::Key_Return},
                                              {QStringLiteral("Esc"), Qt::Key_Escape},
                                              {QStringLiteral("BS"), Qt::Key_Backspace},
                                              {QStringLiteral("Right"), Qt::Key_Right}};
    StripKit kit(channelUsing(keys));
    Slider* slider =
        field == QLatin1String("freq") ? kit.strip->frequencySlider() : kit.strip->gainSlider();
    for (const RefusalStep& step : steps) {
        // Built before the step runs, so a failure message names the action and the box text it
        // started from.
        const QString where = QStringLiteral("after %1 (%2)").arg(step.action, slider->text());
        if (step.action == QLatin1String("open"))
            QTest::mouseClick(kit.field(qPrintable(field)), Qt::LeftButton);
        else if (named.contains(step.action))
            QTest::keyClick(slider, named.value(step.action));
        else
            QTest::keyClick(slider, step.action.at(0).toLatin1());
        StripKit::settle();
        // Adding 1.0 to both sides keeps the comparison meaningful when the stored value is 0,
        // where a plain qFuzzyCompare cannot match.
        QVERIFY2(qFuzzyCompare(1.0 + kit.store->get(key).toDouble(), 1.0 + step.stored.toDouble()),
                 qPrintable(where + QStringLiteral(": stored ") + kit.store->get(key).toString()));
        QCOMPARE(slider->text(), step.text);
        QCOMPARE(slider->toolTip(), step.tip);
        // A refused value keeps the popup open, framed red, so the reason
        // stays where the operator looks.
        const bool closed = step.action == QLatin1String("Esc") ||
                            (step.action == QLatin1String("Return") && step.tip.isEmpty());
        QCOMPARE(slider->isVisible(), !closed);
        if (!closed) {
            // The frame is probed at x 1, halfway down the painted slider; the red frame is
            // expected exactly when a reason is shown.
            const QImage painted = slider->grab().toImage();
            const bool framed =
                painted.pixelColor(1, painted.height() / 2) == QColor(0xC0, 0x30, 0x30);
            QVERIFY2(framed == !step.tip.isEmpty(), qPrintable(where));
        }
    }
}

// Each row names a source field and the dotted key that its chooser writes.
void TestFMChannel::choosersWriteTheSource_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::newRow("audio") << "audio"
                           << "channel.5.idaudio";
    QTest::newRow("rds") << "rds"
                         << "channel.5.idrds";
}

void TestFMChannel::choosersWriteTheSource()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    // Two sources of each kind exist and the channel has none, so the chooser opens on the entry
    // at index 0.
    StripKit kit(channelUsing({{"audio.1/name", "A1"},
                               {"audio.2/name", "A2"},
                               {"rds.1/name", "R1"},
                               {"rds.2/name", "R2"}}));
    QTest::mouseClick(kit.field(qPrintable(field)), Qt::LeftButton);
    Lister* chooser =
        field == QLatin1String("audio") ? kit.strip->audioChooser() : kit.strip->rdsChooser();
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->itemText(0), QStringLiteral("<kein>"));
    QCOMPARE(chooser->currentIndex(), 0);
    // The popup is closed before the index changes, so the write comes from setCurrentIndex alone.
    chooser->hidePopup();
    chooser->setCurrentIndex(2);
    StripKit::settle();
    // Index 2 stores source 2: with the entry at index 0 first, the index equals the source number
    // here.
    QCOMPARE(kit.store->get(key).toInt(), 2);
    QCOMPARE(kit.field(qPrintable(field))->text(),
             field == QLatin1String("audio") ? QStringLiteral("A2") : QStringLiteral("R2"));
    QVERIFY(!chooser->isVisible());
}

// The dialog runs through the seam; its answer is read back into the strip.
void TestFMChannel::configDialogThroughTheSeam()
{
    // The action runs in place of the modal dialog: it picks mono, clicks OK and returns the
    // dialog's result as the answer.
    StripKit kit(channelUsing({}));
    ModalQuestions::setNextDialogAction([](QDialog* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("mono"))->setChecked(true);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
        return dialog->result();
    });
    kit.strip->findChild<QToolButton*>(QStringLiteral("Bconfig"))->click();
    // A count of 0 shows that the queued action answered the dialog.
    QCOMPARE(ModalQuestions::unanswered(), 0);
    QCOMPARE(kit.store->channel(kChannel).mono, true);
    // Channel 6 must keep mono off, so the answer reaches only the strip's own channel.
    QCOMPARE(kit.store->channel(kChannel + 1).mono, false);
}

void TestFMChannel::remoteRdsMark()
{
    // Remote input is published under rdsin.5 with the sender as value; an empty value ends it.
    StripKit kit(channelUsing({{"channel.5/idrds", "1"}, {"rds.1/name", "Eins"}}));
    QLabel* rds = kit.field("rds");
    // ignoreMessage expects this debug line and fails the test if it is not printed.
    QTest::ignoreMessage(QtDebugMsg, "Ch05 rds remote");
    kit.publish(QStringLiteral("rdsin.5"), QStringLiteral("10.0.0.9:4711"));
    QCOMPARE(rds->text(), QStringLiteral("Fernzugriff"));
    QCOMPARE(rds->toolTip(), QStringLiteral("Fernzugriff von: 10.0.0.9:4711"));
    // The field's base colour is compared as an ARGB value.
    QCOMPARE(rds->palette().color(QPalette::Base).rgba(), 0xFFA0A010u);
    // A second sender changes nothing until the remote input ends.
    kit.publish(QStringLiteral("rdsin.5"), QStringLiteral("10.0.0.10:1"));
    QCOMPARE(rds->toolTip(), QStringLiteral("Fernzugriff von: 10.0.0.9:4711"));
    QTest::ignoreMessage(QtDebugMsg, "Ch05 rds local");
    kit.publish(QStringLiteral("rdsin.5"), QString());
    QCOMPARE(rds->text(), QStringLiteral("Eins"));
    QCOMPARE(rds->palette().color(QPalette::Base).rgba(), 0xFF108010u);
}

// Columns: the field clicked, the menu's entries in order (an empty text is the separator), the
// entry to trigger and the arguments expected from the signal it emits.
void TestFMChannel::contextMenuEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QList<int>>("arguments");
    // Showing the RDS source emits showRDS with source 1 and -1; sending a file emits 1 and 3.
    QTest::newRow("rds field: show source")
        << "rds" << QStringList{"Zeige RDS Quelle", "Zeige TMC Quelle", "", "RDS aus Datei senden"}
        << "Zeige RDS Quelle" << QList<int>{1, -1};
    QTest::newRow("rds field: send a file")
        << "rds" << QStringList{"Zeige RDS Quelle", "Zeige TMC Quelle", "", "RDS aus Datei senden"}
        << "RDS aus Datei senden" << QList<int>{1, 3};
    QTest::newRow("rds field: TMC source")
        << "rds" << QStringList{"Zeige RDS Quelle", "Zeige TMC Quelle", "", "RDS aus Datei senden"}
        << "Zeige TMC Quelle" << QList<int>{2};
    QTest::newRow("audio field") << "audio" << QStringList{"Zeige Audio Quelle"}
                                 << "Zeige Audio Quelle" << QList<int>{4};
}

// Opens the context menu over a field, checks its entries, triggers one and collects what the
// three signals carried.
void TestFMChannel::contextMenuEntries()
{
    QFETCH(QString, field);
    QFETCH(QStringList, entries);
    QFETCH(QString, signal);
    QFETCH(QList<int>, arguments);
    StripKit kit(channelUsing({{"channel.5/idrds", "1"},
                               {"rds.1/name", "Eins"},
                               {"rds.1/tmcsi", "2"},
                               {"tmc.2/name", "T"},
                               {"channel.5/idaudio", "4"},
                               {"audio.4/name", "Vier"}}));
    QSignalSpy audio(kit.strip.get(), &FMChannel::showAudio);
    QSignalSpy rds(kit.strip.get(), &FMChannel::showRDS);
    QSignalSpy tmc(kit.strip.get(), &FMChannel::showTMC);
    QLabel* label = kit.field(qPrintable(field));
    // Centre of the label in its parent's coordinates, handed to the strip's context menu event
    // together with its global position.
    const QPoint at = label->geometry().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, kit.strip->mapToGlobal(at));
    QCoreApplication::sendEvent(kit.strip.get(), &menuEvent);
    auto* menu = kit.strip->findChild<QMenu*>(QStringLiteral("sources"));
    QVERIFY(menu->isVisible());
    QStringList shown;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        shown.append(action->text());
        if (action->text() == signal)
            chosen = action;
    }
    QCOMPARE(shown, entries);
    // The menu is hidden before triggering so the action runs without its popup open.
    menu->hide();
    chosen->trigger();
    QList<int> got;
    // value(0, {}) gives an empty list for a spy that never fired, so only the emitted signal's
    // arguments are gathered.
    for (QSignalSpy* spy : {&audio, &rds, &tmc})
        for (const QVariant& v : spy->value(0, {}))
            got.append(v.toInt());
    QCOMPARE(got, arguments);
}

// A source switched off elsewhere is dropped from the channel.
void TestFMChannel::unusedSourceIsDropped()
{
    // Audio source 3 is marked unused, so refreshing the strip is expected to drop it and store
    // idaudio 0.
    StripKit kit(channelUsing(
        {{"channel.5/idaudio", "3"}, {"audio.3/name", "Drei"}, {"audio.3/used", "0"}}));
    QCOMPARE(kit.field("audio")->text(), QStringLiteral("<kein Audio>"));
    QCOMPARE(kit.store->channel(kChannel).idaudio, 0);
}

// The play position shows as a narrow yellow-green mark in the audio field,
// fading in from the green before it.
void TestFMChannel::playPositionMark()
{
    StripKit kit(channelUsing({}));
    QLabel* audio = kit.field("audio");
    // Positions are in per mille of the song: 500 puts the mark at the middle, at column w/2 - 1
    // of pixel row 3.
    kit.publish(QStringLiteral("chinfo.5.playpos"), 500);
    const QImage shown = audio->grab().toImage();
    const int w = audio->width();
    const auto at = [&shown](int x) { return QColor(shown.pixel(x, 3)); };
    const QColor mark(0xA0, 0xB0, 0x20);
    const QColor green(0x10, 0x80, 0x10);
    QCOMPARE(at(w / 2 - 1), mark);
    QCOMPARE(at(w / 5), green);
    QCOMPARE(at(w * 4 / 5), green);
    // At 45 percent of the width the colour must be neither the green nor the mark, the fade in
    // front of the mark.
    const QColor fading = at(w * 45 / 100);
    QVERIFY2(fading != green && fading != mark, qPrintable(fading.name()));
}

// The mark stands for a share of the song: a wider field shows it at the
// same share, without waiting for the next position.
void TestFMChannel::playPositionMarkKeepsItsPlaceWhenTheStripGrows()
{
    StripKit kit(channelUsing({}));
    QLabel* audio = kit.field("audio");
    // 250 per mille is a quarter; after the resize the mark must sit at a quarter of the new width
    // and no longer at a quarter of the old one.
    kit.publish(QStringLiteral("chinfo.5.playpos"), 250);
    const int before = audio->width();
    kit.strip->resize(kit.strip->width() + 300, kit.strip->height());
    StripKit::settle();
    QVERIFY(audio->width() > before + 100);
    const QImage shown = audio->grab().toImage();
    const QColor mark(0xA0, 0xB0, 0x20);
    QCOMPARE(QColor(shown.pixel(audio->width() / 4 - 1, 3)), mark);
    QVERIFY(QColor(shown.pixel(before / 4 - 1, 3)) != mark);
}

// A moving mark repaints only the stretch it leaves and enters: what is on
// screen (the window's backing store, not a fresh grab()) shows the mark at
// its new place alone, and the field's text across the stretch.
void TestFMChannel::movingMarkLeavesNoTraceOnScreen()
{
    // A long source name fills the stretch with text, so a stale stretch on screen would differ
    // from a fresh grab.
    StripKit kit(channelUsing({{"channel.5/idaudio", "1"},
                               {"audio.1/name", "Ein langer Name der Audioquelle"}}));
    QLabel* audio = kit.field("audio");
    // Reads the field from the window on screen at the label's place in the strip, after pending
    // events have been handled.
    const auto onScreen = [&kit, audio] {
        QCoreApplication::processEvents();
        const QPoint origin = audio->mapTo(kit.strip.get(), QPoint());
        return kit.strip->screen()
            ->grabWindow(kit.strip->winId(), origin.x(), origin.y(), audio->width(),
                         audio->height())
            .toImage();
    };
    const QColor mark(0xA0, 0xB0, 0x20);
    kit.publish(QStringLiteral("chinfo.5.playpos"), 300);
    QTRY_COMPARE(QColor(onScreen().pixel(audio->width() * 3 / 10 - 1, 3)), mark);
    // Forty steps of 10 per mille move the mark from 300 to 700, each through publish and its
    // settle.
    for (int permille = 310; permille <= 700; permille += 10)
        kit.publish(QStringLiteral("chinfo.5.playpos"), permille);
    QTRY_COMPARE(QColor(onScreen().pixel(audio->width() * 7 / 10 - 1, 3)), mark);
    // The screen must then match a fresh grab of the field pixel for pixel.
    QCOMPARE(onScreen(), audio->grab().toImage());
}

void TestFMChannel::playPositionMarkOutlivesOtherChanges_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("gain") << "channel.5.gain" << QVariant(-7) << "gain" << "-7";
    // Volume is expected with a percent sign, gain without.
    QTest::newRow("volume") << "channel.5.volm" << QVariant(55) << "volm" << "55%";
}

// A client setting one key of the channel again and again has only that
// key redrawn: the play position mark stays where it was.
void TestFMChannel::playPositionMarkOutlivesOtherChanges()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    StripKit kit(channelUsing({}));
    QLabel* audio = kit.field("audio");
    kit.publish(QStringLiteral("chinfo.5.playpos"), 500);
    // The test expects set to return 0 for this write.
    QCOMPARE(kit.store->set(key, value), 0);
    StripKit::settle();
    QCOMPARE(kit.field(qPrintable(field))->text(), shown);
    const QImage image = audio->grab().toImage();
    QCOMPARE(QColor(image.pixel(audio->width() / 2 - 1, 3)), QColor(0xA0, 0xB0, 0x20));
}

// A strip out of sight only keeps the newest position; shown, it marks it.
void TestFMChannel::hiddenStripMarksTheNewestPositionWhenShown()
{
    StripKit kit(channelUsing({}));
    QLabel* audio = kit.field("audio");
    kit.strip->hide();
    // Both positions arrive while the strip is hidden; after it is shown only 500 may be marked,
    // and the check at one fifth covers 200.
    kit.publish(QStringLiteral("chinfo.5.playpos"), 200);
    kit.publish(QStringLiteral("chinfo.5.playpos"), 500);
    kit.strip->show();
    StripKit::settle();
    const QImage image = audio->grab().toImage();
    const QColor mark(0xA0, 0xB0, 0x20);
    QCOMPARE(QColor(image.pixel(audio->width() / 2 - 1, 3)), mark);
    QVERIFY(QColor(image.pixel(audio->width() / 5 - 1, 3)) != mark);
}

// The chooser sits in the audio field; the moving mark must not reach it
// while it is closed. Opened, it shows the field's colours.
void TestFMChannel::closedChooserKeepsItsColoursWhileTheMarkMoves()
{
    StripKit kit(channelUsing({{"audio.1/name", "A1"}}));
    QLabel* audio = kit.field("audio");
    Lister* chooser = kit.strip->audioChooser();
    // Base brush of the chooser before any mark, to compare after the mark has moved.
    const QBrush before = chooser->palette().brush(QPalette::Base);
    kit.publish(QStringLiteral("chinfo.5.playpos"), 500);
    QCOMPARE(QColor(audio->grab().toImage().pixel(audio->width() / 2 - 1, 3)),
             QColor(0xA0, 0xB0, 0x20));
    QCOMPARE(chooser->palette().brush(QPalette::Base), before);

    QTest::mouseClick(audio, Qt::LeftButton);
    QVERIFY(chooser->isVisible());
    // Open, the chooser takes the audio field's base brush.
    QCOMPARE(chooser->palette().brush(QPalette::Base), audio->palette().brush(QPalette::Base));
    chooser->hidePopup();
}

// Rows: whether channel 5 is used in the first project and in the second.
void TestFMChannel::playPositionFollowsTheProject_data()
{
    QTest::addColumn<bool>("usedBefore");
    QTest::addColumn<bool>("usedAfter");
    QTest::newRow("an unused channel shows no position") << false << false;
    QTest::newRow("a new project leaves the channel unused") << true << false;
    QTest::newRow("a new project uses the channel too") << true << true;
}

// The strip switches to another project while the old project's engine
// has still sent positions the strip has not yet seen.
void TestFMChannel::playPositionFollowsTheProject()
{
    QFETCH(bool, usedBefore);
    QFETCH(bool, usedAfter);
    StripKit kit({{"channel.5/used", usedBefore ? "1" : "0"}, {"channel.5/freq", "95.8"}});
    QLabel* audio = kit.field("audio");
    const QColor mark(0xA0, 0xB0, 0x20);
    // Checks the mark at a per mille position: on 200 pixels, 500 gives column lround(100) - 1,
    // that is 99.
    const auto markAt = [audio, &mark](int permille) {
        const QImage shown = audio->grab().toImage();
        return QColor(shown.pixel(int(std::lround(permille * audio->width() * 0.001)) - 1, 3)) ==
               mark;
    };
    kit.publish(QStringLiteral("chinfo.5.playpos"), 500);
    QCOMPARE(markAt(500), usedBefore);

    // Published without settling, so this position of the old store is still pending when the
    // strip switches projects.
    kit.store->publish(QStringLiteral("chinfo.5.playpos"), 700);
    QSettings next(kit.dir.filePath(QStringLiteral("next.fm")), QSettings::IniFormat);
    next.setValue(QStringLiteral("channel.5/used"), usedAfter ? "1" : "0");
    next.setValue(QStringLiteral("channel.5/freq"), "95.8");
    // The QSettings object stays alive, so sync writes the file before FMSettings opens it.
    next.sync();
    const auto fresh = QSharedPointer<FMSettings>::create(next.fileName());
    kit.strip->refresh(fresh);
    StripKit::settle();
    // After the switch neither the old 500 nor the pending 700 may show.
    QVERIFY(!markAt(500));
    QVERIFY(!markAt(700));

    // The new project's own position shows, even where the old mark was.
    fresh->publish(QStringLiteral("chinfo.5.playpos"), 500);
    StripKit::settle();
    QCOMPARE(markAt(500), usedAfter);
}

// Rows give the keys and the value channel.5.freq must still hold after opening: the short
// spelling stays as written, a missing key stays invalid.
void TestFMChannel::openingLeavesTheProjectClean_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("a frequency in short spelling")
        << Keys{{"channel.5/used", "1"}, {"channel.5/freq", "95.8"}} << QVariant("95.8");
    QTest::newRow("a used channel without a frequency key")
        << Keys{{"channel.5/used", "1"}} << QVariant();
    QTest::newRow("an unused channel") << Keys{{"channel.5/freq", "101"}} << QVariant("101");
}

// Showing the project is no edit: the strip writes nothing back, yet the
// used channel counts in the distances.
void TestFMChannel::openingLeavesTheProjectClean()
{
    // Opens two strips on the project and expects the store to stay clean and channel 5's
    // frequency to keep its spelling.
    QFETCH(Keys, keys);
    QFETCH(QVariant, stored);
    StripKit kit(keys + Keys{{"channel.6/used", "1"}, {"channel.6/freq", "108.0"}});
    FMChannel neighbour(6);
    neighbour.refresh(kit.store);
    StripKit::settle();
    QVERIFY(!kit.store->isDirty());
    QCOMPARE(kit.store->value(QStringLiteral("channel.5.freq")), stored);
    KeyRecorder recorder;
    kit.store->subscribe(QStringLiteral("chinfo.6.dist"), &recorder);
    // The recorder gets channel 6's distance. With channel 5 used, 108.0 minus its frequency (95.8
    // gives 12.2); otherwise the test expects 100.0.
    kit.store->publishDistances();
    recorder.collect();
    const double expected =
        kit.store->channel(kChannel).used ? 108.0 - kit.store->channel(kChannel).freq : 100.0;
    QCOMPARE(recorder.values().value(0).toDouble(), expected);
}

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFMChannel)
#include "tst_fmchannel.moc"
