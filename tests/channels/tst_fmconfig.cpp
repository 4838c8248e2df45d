// The channel dialog on a store of a temporary project: what it opens with,
// what OK writes for one channel or a range, and that a broken range or
// Cancel writes nothing.
#include "channels/FMConfig.h"
#include "main/Startup.h"
#include "settings/FMSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// Drives the channel dialog FMConfig against an FMSettings store that lives in a fresh temporary
// folder for each test function, finding its widgets by object name and pressing its OK or Cancel
// button. Each test seeds or changes the store, builds a dialog for one channel, works its
// controls, and then reads the channels back through the store to see what was written. The layout
// tests install a language through Startup first and measure the dialog's height with and without
// the rate note. init and cleanup make and tear down the folder and store in an order the store's
// write-on-destruction needs.
class TestFMConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnTheRecord_data();
    void opensOnTheRecord();
    void writesTheControls();
    void untouchedFieldsFollowTheStore_data();
    void untouchedFieldsFollowTheStore();
    void copiesToRange_data();
    void copiesToRange();
    void rangeEndingBeforeItsStartKeepsTheDialog();
    void cancelWritesNothing();
    void autoRateSaysTheRateFollowsTheSong();
    void rateNoteFitsWhenTicked_data();
    void rateNoteFitsWhenTicked();
    void dialogOpenedWithAutoShrinksWhenUnticked_data();
    void dialogOpenedWithAutoShrinksWhenUnticked();

private:
    // Shared by the dialog and the test: the dialog takes the pointer, and the checks read the
    // same store afterwards.
    QSharedPointer<FMSettings> store;
    std::unique_ptr<QTemporaryDir> dir;

    // qFatal ends the run, so a renamed or missing widget stops here instead of turning into a
    // null pointer in a later check.
    template <typename T> static T* child(FMConfig& dialog, const char* name)
    {
        T* found = dialog.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    static void clickOk(FMConfig& dialog)
    {
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    }
    // Reads the channel back from the store rather than from the dialog, so checks see only what
    // was written.
    ChannelConfig channel(int number) const { return store->channel(number); }
};

// Runs before each test function, so every row starts with an empty store and a new folder.
void TestFMConfig::init()
{
    dir = std::make_unique<QTemporaryDir>();
    store = QSharedPointer<FMSettings>::create(dir->filePath(QStringLiteral("p.fm")));
}

// The store writes its file as it goes away, so it goes before its folder.
void TestFMConfig::cleanup()
{
    store.reset();
    // Deleting the QTemporaryDir removes the folder together with the file the store has just
    // written.
    dir.reset();
}

// Each row seeds one key of channel 7 and names the button that must open checked; only deviation
// 60, which has no button of its own, should open on kHz with the free spin box enabled.
void TestFMConfig::opensOnTheRecord_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("freeEnabled");
    QTest::newRow("deviation 60 is the free one") << "devi" << 60 << "kHz" << true;
    QTest::newRow("deviation 50") << "devi" << 50 << "kHz50" << false;
    QTest::newRow("deviation 75") << "devi" << 75 << "kHz75" << false;
    // An unknown rate such as 22050 has no button, so the dialog is expected to show r44.
    QTest::newRow("22050 opens on 44.1 kHz") << "rate" << 22050 << "r44" << false;
    QTest::newRow("32000") << "rate" << 32000 << "r32" << false;
    QTest::newRow("48000") << "rate" << 48000 << "r48" << false;
    QTest::newRow("no pre-emphasis") << "emph" << 0 << "preno" << false;
    QTest::newRow("75 us") << "emph" << 2 << "pre75" << false;
    QTest::newRow("mono") << "mono" << 1 << "mono" << false;
    QTest::newRow("stereo") << "mono" << 0 << "stereo" << false;
}

void TestFMConfig::opensOnTheRecord()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QString, checked);
    QFETCH(bool, freeEnabled);
    // Builds the key from the row, for example "channel.7.devi" set to 60.
    QVERIFY(store->setValue(QStringLiteral("channel.7.") + key, value));
    FMConfig dialog(7, store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kanal 7 Editor"));
    QVERIFY(child<QRadioButton>(dialog, qPrintable(checked))->isChecked());
    QCOMPARE(child<QSpinBox>(dialog, "free")->isEnabled(), freeEnabled);
    // Without a copy, the range spin boxes start on the dialog's own channel and the copy group
    // starts unticked.
    QCOMPARE(child<QSpinBox>(dialog, "setVon")->value(), 7);
    QCOMPARE(child<QSpinBox>(dialog, "setBis")->value(), 7);
    QVERIFY(!child<QGroupBox>(dialog, "copyTo")->isChecked());
}

// OK writes what the operator changed; a rate the buttons do not know,
// shown as 44.1 kHz, stays as it is while he leaves the rates alone.
void TestFMConfig::writesTheControls()
{
    QVERIFY(store->setValue(QStringLiteral("channel.7.devi"), 60));
    QVERIFY(store->setValue(QStringLiteral("channel.7.rate"), 22050));
    FMConfig dialog(7, store);
    child<QRadioButton>(dialog, "pre75")->setChecked(true);
    child<QRadioButton>(dialog, "mono")->setChecked(true);
    child<QCheckBox>(dialog, "rAuto")->setChecked(true);
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(channel(7).devi, 60);
    // The rate buttons were left alone, so 22050 is expected to survive even though r44 is shown.
    QCOMPARE(channel(7).rate, 22050);
    QCOMPARE(channel(7).emph, 2);
    QCOMPARE(int(channel(7).mono), 1);
    QCOMPARE(int(channel(7).autoRate), 1);
    // Channel 8 was not in play, so it keeps the emphasis 1 of a channel this test never set.
    QCOMPARE(channel(8).emph, 1);
}

void TestFMConfig::untouchedFieldsFollowTheStore_data()
{
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<int>("last");
    QTest::newRow("changes shown before OK") << true << 1;
    // In this row the changes are still queued when OK is pressed, so OK must not write back the
    // values the dialog still shows.
    QTest::newRow("changes still on their way at OK") << false << 1;
    QTest::newRow("copied to 1 to 3 as shown") << true << 3;
}

// A remote client sets deviation, rate and mono of channel 1 while its
// dialog is open; the operator picks only 75 us. OK keeps the client's
// values, and a copy to a range carries them along.
void TestFMConfig::untouchedFieldsFollowTheStore()
{
    QFETCH(bool, delivered);
    QFETCH(int, last);
    FMConfig dialog(1, store);
    dialog.show();
    // A new channel shows deviation 75 before the remote changes arrive.
    QVERIFY(child<QRadioButton>(dialog, "kHz75")->isChecked());
    // set returns an int that is compared with 0 here, while setValue returns a bool.
    QCOMPARE(store->set(QStringLiteral("channel.1.devi"), 50), 0);
    QCOMPARE(store->set(QStringLiteral("channel.1.rate"), 48000), 0);
    QCOMPARE(store->set(QStringLiteral("channel.1.mono"), 1), 0);
    if (delivered) {
        // Flushing posted events lets the dialog receive the store's changes, and the buttons
        // should then show them.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(child<QRadioButton>(dialog, "kHz50")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "r48")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "mono")->isChecked());
    }
    child<QRadioButton>(dialog, "pre75")->setChecked(true);
    // With last 3, the copy runs over channels 1 to 3, and each of them must carry the client's
    // values as well as 75 us.
    if (last != 1) {
        child<QGroupBox>(dialog, "copyTo")->setChecked(true);
        child<QSpinBox>(dialog, "setVon")->setValue(1);
        child<QSpinBox>(dialog, "setBis")->setValue(last);
    }
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    for (int n = 1; n <= last; ++n) {
        QCOMPARE(channel(n).emph, 2);
        QCOMPARE(channel(n).devi, 50);
        QCOMPARE(channel(n).rate, 48000);
        QCOMPARE(int(channel(n).mono), 1);
    }
    // The first channel past the range keeps emphasis 1 and deviation 75, which shows the write
    // stopped at the range end.
    QCOMPARE(channel(last + 1).emph, 1);
    QCOMPARE(channel(last + 1).devi, 75);
}

void TestFMConfig::copiesToRange_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // From 30 to 20 runs backwards; with setAll ticked the spin boxes are ignored and channels 1
    // to 96 are expected to change.
    QTest::newRow("all channels, boards not in use too") << true << 30 << 20 << 1 << 96;
    // Channel 3, whose dialog is open, lies outside 10 to 12 and must keep deviation 75.
    QTest::newRow("a range without the own channel") << false << 10 << 12 << 10 << 12;
    QTest::newRow("a range of one") << false << 96 << 96 << 96 << 96;
}

void TestFMConfig::copiesToRange()
{
    QFETCH(bool, all);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, first);
    QFETCH(int, last);
    FMConfig dialog(3, store);
    child<QGroupBox>(dialog, "copyTo")->setChecked(true);
    child<QCheckBox>(dialog, "setAll")->setChecked(all);
    // Ticking setAll disables the start spin box, and unticking it enables it again.
    QCOMPARE(child<QSpinBox>(dialog, "setVon")->isEnabled(), !all);
    child<QSpinBox>(dialog, "setVon")->setValue(from);
    child<QSpinBox>(dialog, "setBis")->setValue(to);
    child<QRadioButton>(dialog, "kHz50")->setChecked(true);
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Every channel is checked: 50 inside first to last, 75 everywhere else.
    for (int n = 1; n <= FMSettings::kChannelCount; ++n)
        QCOMPARE(channel(n).devi, n >= first && n <= last ? 50 : 75);
}

// The range 10 to 5 keeps the dialog open with the edits and the focus on
// its end; once the end is mended, OK writes the range.
void TestFMConfig::rangeEndingBeforeItsStartKeepsTheDialog()
{
    FMConfig dialog(3, store);
    dialog.show();
    child<QGroupBox>(dialog, "copyTo")->setChecked(true);
    child<QSpinBox>(dialog, "setVon")->setValue(10);
    child<QSpinBox>(dialog, "setBis")->setValue(5);
    child<QRadioButton>(dialog, "r48")->setChecked(true);
    // With 10 to 5 in the range, OK must refuse: the dialog stays visible, it is not accepted, and
    // the store stays clean.
    clickOk(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.focusWidget(), child<QSpinBox>(dialog, "setBis"));
    // The pending edit r48 survives the refusal, so the operator need not pick it again.
    QVERIFY(child<QRadioButton>(dialog, "r48")->isChecked());
    QVERIFY(!store->isDirty());
    // The end says why, framed red, until it is changed.
    auto* end = child<QSpinBox>(dialog, "setBis");
    // The tool tip names both ends of the range and the lowest end it would accept.
    QCOMPARE(end->toolTip(), QStringLiteral("Der Bereich endet vor seinem Anfang (10 bis 5): bitte "
                                            "das Ende auf 10 oder höher setzen."));
    QVERIFY(end->styleSheet().contains(QLatin1String("border")));
    // Changing the end clears the tool tip and the red frame at once, before OK is pressed again.
    end->setValue(11);
    QCOMPARE(end->toolTip(), QString());
    QCOMPARE(end->styleSheet(), QString());
    clickOk(dialog);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Channels 9 and 3 lie outside 10 to 11, so they keep the rate 44100 expected for a channel
    // nobody wrote.
    QCOMPARE(channel(9).rate, 44100);
    QCOMPARE(channel(10).rate, 48000);
    QCOMPARE(channel(11).rate, 48000);
    QCOMPARE(channel(3).rate, 44100);
}

// With kHz Auto on, the chosen rate is overridden by the song's: the dialog
// says so beside the rates, not only in a tool tip.
void TestFMConfig::autoRateSaysTheRateFollowsTheSong()
{
    FMConfig dialog(3, store);
    dialog.show();
    auto* note = child<QLabel>(dialog, "rateNote");
    auto* automatic = child<QCheckBox>(dialog, "rAuto");
    // Visibility is compared with the box's state, so the test holds whichever state the dialog
    // opens with; show() is needed for isVisible to mean anything.
    QCOMPARE(note->isVisible(), automatic->isChecked());
    QTest::mouseClick(automatic, Qt::LeftButton);
    QCOMPARE(note->isVisible(), automatic->isChecked());
    QVERIFY(note->text().contains(QLatin1String("kHz Auto")));
    QTest::mouseClick(automatic, Qt::LeftButton);
    QCOMPARE(note->isVisible(), automatic->isChecked());
}

void TestFMConfig::rateNoteFitsWhenTicked_data()
{
    QTest::addColumn<QString>("lang");
    // Each language has its own text length, so the note's height is checked in both.
    QTest::newRow("German") << "de";
    QTest::newRow("English") << "en";
}

// Ticked in the open dialog, the note shows every line of its text inside
// the dialog, as it does when the dialog opens with the box ticked.
void TestFMConfig::rateNoteFitsWhenTicked()
{
    QFETCH(QString, lang);
    // The ini lives in the temporary folder, and the translator returned is owned here and deleted
    // when the function ends.
    QSettings ini(dir->filePath(QStringLiteral("q.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Board/lang"), lang);
    std::unique_ptr<QTranslator> language(
        Startup::installLanguage(ini, *qobject_cast<QApplication*>(QCoreApplication::instance())));
    FMConfig dialog(3, store);
    // adjustSize before show sets the height to the layout's own size, which is the baseline taken
    // as without.
    dialog.adjustSize();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int without = dialog.height();
    auto* note = child<QLabel>(dialog, "rateNote");
    QTest::mouseClick(child<QCheckBox>(dialog, "rAuto"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(note->isVisible());
    // A label at least as high as heightForWidth at its width has room for every line of its
    // wrapped text.
    QVERIFY2(note->height() >= note->heightForWidth(note->width()),
             qPrintable(QStringLiteral("note is %1 of %2 pixels high")
                            .arg(note->height())
                            .arg(note->heightForWidth(note->width()))));
    // The note's rectangle in dialog coordinates must lie wholly inside the dialog.
    const QRect shown(note->mapTo(&dialog, QPoint(0, 0)), note->size());
    QVERIFY(dialog.rect().contains(shown));
    // The copy group and the buttons must start at or below the note's bottom edge, so nothing
    // overlaps it.
    for (QWidget* below : {static_cast<QWidget*>(child<QGroupBox>(dialog, "copyTo")),
                           static_cast<QWidget*>(child<QDialogButtonBox>(dialog, "buttonBox"))})
        QVERIFY(below->geometry().top() >= note->mapTo(&dialog, QPoint(0, note->height())).y());
    QVERIFY(dialog.height() > without);
}

void TestFMConfig::dialogOpenedWithAutoShrinksWhenUnticked_data()
{
    // Uses the same German and English rows as the test before.
    rateNoteFitsWhenTicked_data();
}

// Opened as the channel opens it, with kHz Auto on: unticked, the dialog is
// as high as one opened without it, no gap left where the note was; ticked
// again, the note has every line back.
void TestFMConfig::dialogOpenedWithAutoShrinksWhenUnticked()
{
    QFETCH(QString, lang);
    QSettings ini(dir->filePath(QStringLiteral("q.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Board/lang"), lang);
    std::unique_ptr<QTranslator> language(
        Startup::installLanguage(ini, *qobject_cast<QApplication*>(QCoreApplication::instance())));
    // A dialog opened without kHz Auto sets the height that the unticked dialog must return to.
    FMConfig plain(3, store);
    plain.adjustSize();
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    const int without = plain.height();
    plain.close();

    // Writing autoRate to the store first means the next dialog opens with the box ticked, as it
    // would for a real channel.
    ChannelConfig automatic = channel(3);
    automatic.autoRate = true;
    store->setChannelConfig(3, automatic);
    FMConfig dialog(3, store);
    dialog.adjustSize();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* note = child<QLabel>(dialog, "rateNote");
    QVERIFY(note->isVisible());
    const int with = dialog.height();
    QVERIFY(with > without);
    QTest::mouseClick(child<QCheckBox>(dialog, "rAuto"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!note->isVisible());
    // The height must match exactly, so any gap left by the hidden note fails the test.
    QCOMPARE(dialog.height(), without);
    QTest::mouseClick(child<QCheckBox>(dialog, "rAuto"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    // Ticked again, the dialog must regain the height it opened with.
    QCOMPARE(dialog.height(), with);
}

void TestFMConfig::cancelWritesNothing()
{
    FMConfig dialog(4, store);
    dialog.show();
    // Changes of every kind are made, including the free deviation 40 and a copy to all channels,
    // so Cancel has something to discard.
    child<QRadioButton>(dialog, "kHz")->setChecked(true);
    child<QSpinBox>(dialog, "free")->setValue(40);
    child<QGroupBox>(dialog, "copyTo")->setChecked(true);
    child<QCheckBox>(dialog, "setAll")->setChecked(true);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!store->isDirty());
    // Channel 4 keeps the deviation 75 it had before the dialog opened.
    QCOMPARE(channel(4).devi, 75);
}

// The language tests cast the application to QApplication, so it must be a widgets application;
// QTEST_MAIN provides one when QtWidgets is in use.
QTEST_MAIN(TestFMConfig)
#include "tst_fmconfig.moc"
