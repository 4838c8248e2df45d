// The program window itself: tiles and lights per modulator count, page and
// channel keys, the unsaved-changes mark across a restart, the language
// question and switch, release notes after an update, the example projects
// and the English translation.
#include "KeptWindow.h"
#include "WindowKit.h"

#include "audio/DecoderSet.h"
#include "board/FMBoard.h"
#include "channels/ChannelView.h"
#include "channels/FMChannel.h"
#include "channels/OnOff.h"
#include "channels/Slider.h"
#include "gui/UiGerman.h"
#include "main/HelpController.h"
#include "main/Startup.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTranslator>
#include <QXmlStreamReader>

#include <functional>

class TestFMManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void modulators_data();
    void modulators();
    void pageKeysStopAtTheEnds();
    void pageKeysWhereverTheFocusIs_data();
    void pageKeysWhereverTheFocusIs();
    void firstWindowFillsTheScreen();
    void channelKeys_data();
    void channelKeys();
    void heldDigitSwitchesOnce_data();
    void heldDigitSwitchesOnce();
    void heldDigitUnderX11SwitchesOnce_data();
    void heldDigitUnderX11SwitchesOnce();
    void outOfBandChannelStaysOff_data();
    void outOfBandChannelStaysOff();
    void unsavedMarkSurvivesRestart();
    void firstStartTitleNamesNoFolder();
    void newProjectDropsTheOldPlayPosition();
    void firstStartLanguage_data();
    void firstStartLanguage();
    void storedLanguage_data();
    void storedLanguage();
    void menuLanguageSwitch();
    void languageQuestionInTheWindowsLanguage_data();
    void languageQuestionInTheWindowsLanguage();
    void releaseNotesOnceAfterUpdate();
    void examples_data();
    void examples();
    void missingExampleDoesNothing();
    void exampleAudioFromAnyFolder_data();
    void exampleAudioFromAnyFolder();
    void translationComplete();
    void languageAtStartup_data();
    void languageAtStartup();
    void numbersUseThePoint();

private:
    KeptWindow kept;
};

void TestFMManager::init()
{
    // Clears ModalQuestions before each test, so answers and asked titles queued by one test do
    // not carry into the next.
    ModalQuestions::clear();
    kept.dropIfNotForThisFunction();
}

void TestFMManager::cleanup()
{
    kept.dropIfFailed();
}

void TestFMManager::cleanupTestCase()
{
    kept.drop();
}

void TestFMManager::modulators_data()
{
    // In each row, "stored" is the value written under Board/mods (invalid means nothing is
    // written) and "shown" is the number of board tiles expected after clamping.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("two boards") << QVariant(2) << 2;
    QTest::newRow("none stored reads as one") << QVariant() << 1;
    QTest::newRow("seven are clamped to four") << QVariant(7) << 4;
    QTest::newRow("zero is clamped to one") << QVariant(0) << 1;
}

void TestFMManager::modulators()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    WindowKit kit;
    if (stored.isValid())
        kit.ini->setValue(QStringLiteral("Board/mods"), stored);
    FMManager* window = kit.open();
    // Hidden boards still exist and run; only their view, label and light follow the count.
    for (int b = 0; b < FMManager::kBoards; ++b) {
        const bool visible = b < shown;
        QCOMPARE(kit.find<ChannelView>(QStringLiteral("board%1").arg(b))->isVisibleTo(window),
                 visible);
        QCOMPARE(kit.find<QLabel>(QStringLiteral("boardLabel%1").arg(b))->isVisibleTo(window),
                 visible);
        QCOMPARE(kit.find<QLabel>(QStringLiteral("boardLight%1").arg(b))->isVisibleTo(window),
                 visible);
        QVERIFY(window->board(b));
        QVERIFY(window->board(b)->isRunning());
    }
    QCOMPARE(window->modulators(), shown);
}

// Without a stored layout the window takes the screen's free room; once a
// layout is stored, that one comes back.
void TestFMManager::firstWindowFillsTheScreen()
{
    WindowKit kit;
    FMManager* window = kit.open();
    // No smaller than the window can get, should the test screen be small.
    const QSize room =
        window->screen()->availableGeometry().size().expandedTo(window->minimumSizeHint());
    QCOMPARE(window->size(), room);

    // A size just above the minimum, so it cannot be confused with the screen-filling size checked
    // before.
    const QSize chosen = window->minimumSizeHint() + QSize(20, 10);
    window->resize(chosen);
    // Closing stores the layout in the kit's ini; the reopen reads it back.
    kit.close();
    window = kit.open();
    QCOMPARE(window->size(), chosen);
}

void TestFMManager::pageKeysStopAtTheEnds()
{
    WindowKit kit;
    FMManager* window = kit.open();
    auto* pages = kit.find<QStackedWidget>(QStringLiteral("stackedWidget"));
    QTest::keyClick(window, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 0);
    // Three steps reach the last page, index 3; the fourth PageDown leaves it there.
    for (int expected : {1, 2, 3, 3}) {
        QTest::keyClick(window, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), expected);
    }
    QVERIFY(kit.find<QAction>(QStringLiteral("page3"))->isChecked());
    QTest::keyClick(window, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 2);
    // Ctrl+Home jumps straight to the first page, from wherever the window is.
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(kit.find<QAction>(QStringLiteral("page0"))->isChecked());
}

void TestFMManager::pageKeysWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // In each row: the tab widget to search, the page that holds it, the child to focus, the key
    // pressed with Ctrl, and the page index expected. The audio sources are on page 1 and the TMC
    // sources on page 3.
    const QString audio = QStringLiteral("tabAudio");
    const QString tmc = QStringLiteral("tabTMC");
    QTest::newRow("Ctrl+PageDown in the audio sources")
        << audio << 1 << "sources" << int(Qt::Key_PageDown) << 2;
    QTest::newRow("Ctrl+PageUp in the audio sources")
        << audio << 1 << "sources" << int(Qt::Key_PageUp) << 0;
    QTest::newRow("Ctrl+Home in the audio sources")
        << audio << 1 << "sources" << int(Qt::Key_Home) << 0;
    QTest::newRow("Ctrl+PageUp in the TMC sources")
        << tmc << 3 << "sources" << int(Qt::Key_PageUp) << 2;
    QTest::newRow("Ctrl+Home in the TMC sources")
        << tmc << 3 << "sources" << int(Qt::Key_Home) << 0;
    QTest::newRow("Ctrl+Home in a TMC text field") << tmc << 3 << "SPN" << int(Qt::Key_Home) << 0;
}

// A table or text field of a page has the focus; the page keys still
// switch the pages. A table takes them for its cursor as long as the cursor
// can move, so its current row is the middle one of three.
void TestFMManager::pageKeysWhereverTheFocusIs()
{
    QFETCH(QString, tab);
    QFETCH(int, page);
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, expected);
    // Every row uses the same key, so they share one window. The lambda runs only for a fresh
    // window and writes a project with three used audio sources and three used TMC sources.
    WindowKit& kit = kept.get(QString(), [](WindowKit& fresh) {
        QList<std::pair<QString, QString>> sources;
        for (const char* kind : {"audio", "tmc"}) {
            for (int id = 1; id <= 3; ++id) {
                // For example, kind "tmc" and id 2 give the group "tmc.2/", with "tmc.2/used" =
                // "1" and "tmc.2/name" = "Quelle 2".
                const QString group = QStringLiteral("%1.%2/").arg(QLatin1String(kind)).arg(id);
                sources.append({group + QStringLiteral("used"), QStringLiteral("1")});
                sources.append(
                    {group + QStringLiteral("name"), QStringLiteral("Quelle %1").arg(id)});
            }
        }
        fresh.writeProject(QStringLiteral("q.fm"), sources);
    });
    FMManager* window = kit.window;
    // The keys go to the focused child through the active window, so the window is activated and
    // awaited first.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window, WindowKit::kWaitMs));
    auto* pages = kit.find<QStackedWidget>(QStringLiteral("stackedWidget"));
    kit.trigger(QStringLiteral("page%1").arg(page));
    QCOMPARE(pages->currentIndex(), page);
    QWidget* target = kit.find<QWidget>(tab)->findChild<QWidget*>(focused);
    QVERIFY(target);
    if (auto* table = qobject_cast<QTableWidget*>(target)) {
        // The sources fill the table after the page shows, so this waits for all three rows before
        // placing the cursor.
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 3, WindowKit::kWaitMs);
        table->setCurrentCell(1, 0);
    }
    target->setFocus();
    QVERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), expected);
    QVERIFY(kit.find<QAction>(QStringLiteral("page%1").arg(expected))->isChecked());
}

void TestFMManager::channelKeys_data()
{
    QTest::addColumn<int>("modulators");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("toggled");
    // The rows of one number of boards come together: they share a window.
    QTest::newRow("5") << 1 << int(Qt::Key_5) << int(Qt::NoModifier) << 5 << true;
    QTest::newRow("0 is the tenth") << 1 << int(Qt::Key_0) << int(Qt::NoModifier) << 10 << true;
    QTest::newRow("Ctrl+5") << 1 << int(Qt::Key_5) << int(Qt::ControlModifier) << 15 << true;
    QTest::newRow("Alt+5 on a hidden tile")
        << 1 << int(Qt::Key_5) << int(Qt::AltModifier) << 25 << false;
    QTest::newRow("Alt+5") << 2 << int(Qt::Key_5) << int(Qt::AltModifier) << 25 << true;
    QTest::newRow("Ctrl+Alt+0") << 2 << int(Qt::Key_0) << int(Qt::ControlModifier | Qt::AltModifier)
                                << 40 << true;
}

void TestFMManager::channelKeys()
{
    QFETCH(int, modulators);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, channel);
    QFETCH(bool, toggled);
    // The board count is the sharing key, so the rows for one count reuse one window, which is
    // built with that Board/mods value.
    WindowKit& kit = kept.get(QString::number(modulators), [modulators](WindowKit& fresh) {
        fresh.ini->setValue(QStringLiteral("Board/mods"), modulators);
    });
    FMManager* window = kit.window;
    const QString used = QStringLiteral("channel.%1.used").arg(channel);
    const int before = window->project()->get(used).toInt();
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // "used" flips between 0 and 1 when the channel toggles, and stays unchanged when it doesn't.
    QCOMPARE(window->project()->get(used).toInt(), toggled ? 1 - before : before);
    if (toggled) {
        // A second press restores the old value, leaving the shared window as the next row expects
        // it.
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window->project()->get(used).toInt(), before);
    }
}

void TestFMManager::heldDigitSwitchesOnce_data()
{
    QTest::addColumn<int>("repeats");
    // Each row switches the carrier back on the old code.
    QTest::newRow("one repeat") << 1;
    QTest::newRow("one and a half seconds of repeats") << 23;
}

// The keyboard repeats a held key; the carrier switches with the first
// press only, however long the key is held.
void TestFMManager::heldDigitSwitchesOnce()
{
    QFETCH(int, repeats);
    FMManager* window = kept.get().window;
    const QSharedPointer<FMSettings> store = window->project();
    const QString used = QStringLiteral("channel.3.used");
    const int before = store->get(used).toInt();
    // Press 0 is the real press; presses 1 to repeats carry the autorepeat flag, so repeats = 1
    // sends two presses in all.
    for (int press = 0; press <= repeats; ++press) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"), press > 0);
        QApplication::sendEvent(window, &held);
    }
    // A single release ends the hold; the channel must have switched exactly once.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    QApplication::sendEvent(window, &release);
    QCOMPARE(store->get(used).toInt(), 1 - before);
}

void TestFMManager::heldDigitUnderX11SwitchesOnce_data()
{
    QTest::addColumn<int>("repeats");
    // "flagged" = 0 marks no pair as a repeat; "flagged" = 3 marks pairs 3, 6, 9 and so on.
    QTest::addColumn<int>("flagged");
    // An X server repeats a held key as a release and a press of one
    // timestamp; Qt marks only some pairs as repeats.
    QTest::newRow("one repeat, unflagged") << 1 << 0;
    QTest::newRow("one and a half seconds, none flagged") << 45 << 0;
    QTest::newRow("one and a half seconds, every third flagged") << 46 << 3;
}

// A held digit switches its carrier once, whatever the keyboard's repeats
// look like; a second press of its own, later, switches it back.
void TestFMManager::heldDigitUnderX11SwitchesOnce()
{
    QFETCH(int, repeats);
    QFETCH(int, flagged);
    WindowKit kit;
    FMManager* window = kit.open();
    const QSharedPointer<FMSettings> store = window->project();
    const QString used = QStringLiteral("channel.3.used");
    const int before = store->get(used).toInt();
    quint64 stamp = 500'000;
    // Sends one key event for digit 3 with the given timestamp and autorepeat flag straight to the
    // window.
    const auto send = [window](QEvent::Type type, quint64 at, bool repeat) {
        QKeyEvent key(type, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"), repeat);
        key.setTimestamp(at);
        QApplication::sendEvent(window, &key);
    };
    const auto hold = [&] {
        send(QEvent::KeyPress, stamp, false);
        stamp += 660; // the X server's delay before the first repeat
        for (int pair = 1; pair <= repeats; ++pair) {
            // The flagged > 0 test keeps the modulo from running with zero; pair is the 1-based
            // index of each repeat.
            const bool marked = flagged > 0 && pair % flagged == 0;
            // The release and the press of one repeat share the same timestamp, and repeats come
            // 33 ms apart.
            send(QEvent::KeyRelease, stamp, marked);
            send(QEvent::KeyPress, stamp, marked);
            stamp += 33;
        }
        // The final release closes the hold; the 400 ms gap afterwards makes the next hold a
        // separate press of its own.
        send(QEvent::KeyRelease, stamp, false);
        stamp += 400;
    };
    hold();
    QCOMPARE(store->get(used).toInt(), 1 - before);
    hold();
    QCOMPARE(store->get(used).toInt(), before);
}

void TestFMManager::outOfBandChannelStaysOff_data()
{
    QTest::addColumn<bool>("byKey");
    // Each row switches the channel by a different route: the digit key, or a click on the strip's
    // "use" switch.
    QTest::newRow("the digit key") << true;
    QTest::newRow("the strip's switch") << false;
}

// Channel 1 at 95.5 MHz goes off when the band narrows to Japan's; neither
// the key nor the switch puts it on air again until the band allows it, and
// then it is back on as the operator left it.
void TestFMManager::outOfBandChannelStaysOff()
{
    QFETCH(bool, byKey);
    WindowKit kit;
    FMManager* window = kit.open();
    const QSharedPointer<FMSettings> store = window->project();
    // 95.5 MHz fits band 0, whose slider goes up to 108.0, but not band 1, which tops out at 95.0.
    store->set(QStringLiteral("channel.1.freq"), 95.5);
    store->set(QStringLiteral("channel.1.used"), 1);
    FMChannel* strip = window->channel(0);
    // Until the strip has heard of the band (the pages take a frame's
    // changes in one go).
    const auto chooseBand = [&store, strip](int band) {
        // Passes the current attenuation back unchanged, so only the band changes.
        int attenuation = store->attenuation();
        store->setBandAttn(band, attenuation);
        QTRY_COMPARE_WITH_TIMEOUT(strip->frequencySlider()->maximum(), band == 1 ? 95.0 : 108.0,
                                  WindowKit::kWaitMs);
    };
    const auto toggle = [&] {
        if (byKey)
            QTest::keyClick(window, Qt::Key_1);
        else
            QTest::mouseClick(strip->findChild<OnOff*>(QStringLiteral("use")), Qt::LeftButton);
        // Delivers the posted store changes, then runs the remaining events, so the strip reflects
        // the toggle before the checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    chooseBand(1);
    // Off on air; the operator's switch stays stored for a band that holds
    // the channel again.
    QCOMPARE(store->get(QStringLiteral("channel.1.used")).toInt(), 1);
    QVERIFY(!strip->isUsed());
    toggle();
    // A toggle while the channel is out of band leaves the stored switch at 1; it does not store
    // 0.
    QCOMPARE(store->get(QStringLiteral("channel.1.used")).toInt(), 1);
    QVERIFY(!strip->isUsed());
    QVERIFY(!strip->findChild<OnOff*>(QStringLiteral("use"))->on);
    // The strip's tooltip carries the out-of-band notice for as long as the band excludes the
    // channel.
    QVERIFY2(strip->toolTip().contains(QStringLiteral("außerhalb")), qPrintable(strip->toolTip()));

    chooseBand(0);
    // Back in a band that holds 95.5 MHz, the notice clears and the channel is on air again
    // without any toggle.
    QVERIFY(strip->toolTip().isEmpty());
    QVERIFY(strip->isUsed());
    QVERIFY(strip->findChild<OnOff*>(QStringLiteral("use"))->on);
    // Now a toggle really does switch the channel off, and the store records 0.
    toggle();
    QCOMPARE(store->get(QStringLiteral("channel.1.used")).toInt(), 0);
}

// Channel 1 streams, with its engine's last positions still on their way,
// when the user starts a new project.
void TestFMManager::newProjectDropsTheOldPlayPosition()
{
    WindowKit kit;
    FMManager* window = kit.open();
    window->project()->set(QStringLiteral("channel.1.used"), 1);
    auto* audio = window->channel(0)->findChild<QLabel*>(QStringLiteral("audio"));
    QVERIFY(audio);
    // Grabs the audio label and tests one pixel on row 3 for the play-position mark's colour. The
    // column is permille × width / 1000, minus 1; for example, a width of 200 at 500 gives x = 99.
    const auto markAt = [audio](int permille) {
        const QImage shown = audio->grab().toImage();
        const int x = int(std::lround(permille * audio->width() * 0.001)) - 1;
        return QColor(shown.pixel(x, 3)) == QColor(0xA0, 0xB0, 0x20);
    };
    window->project()->publish(QStringLiteral("chinfo.1.playpos"), 500);
    QTRY_VERIFY_WITH_TIMEOUT(markAt(500), WindowKit::kWaitMs);

    const QSharedPointer<FMSettings> streaming = window->project();
    // This position is posted but not yet delivered when the new project replaces the old one.
    streaming->publish(QStringLiteral("chinfo.1.playpos"), 700);
    // Discard answers the unsaved-changes question, and the file name answers the save dialog of
    // the new project.
    ModalQuestions::setNextAnswer(QMessageBox::Discard);
    ModalQuestions::setNextFileName(kit.path(QStringLiteral("new.fm")));
    kit.trigger(QStringLiteral("actNew"));
    QVERIFY(window->project() != streaming);
    // Delivers the old project's pending position; neither the position delivered earlier nor this
    // late one may mark the new project's strip.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!markAt(500));
    QVERIFY(!markAt(700));
}

// A first start has no project file yet: the title says so, and names it
// once the project is saved.
void TestFMManager::firstStartTitleNamesNoFolder()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QCOMPARE(window->windowTitle(), FMManager::versionText() + QStringLiteral(" - neues Projekt"));
    // The home folder must not appear in the title before there is a file to name.
    QVERIFY(!window->windowTitle().contains(QDir::homePath()));
    const QString saved = kit.path(QStringLiteral("saved.fm"));
    ModalQuestions::setNextFileName(saved);
    kit.trigger(QStringLiteral("actSave"));
    QCOMPARE(window->windowTitle(), FMManager::versionText() + QStringLiteral(" - ") + saved);
}

void TestFMManager::unsavedMarkSurvivesRestart()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QVERIFY(!window->windowTitle().endsWith(QLatin1String(" *")));
    QCOMPARE(window->project()->set(QStringLiteral("channel.3.freq"), 101.5), 0);
    // The " *" mark appears only after the change has been processed, so the check polls.
    QTRY_VERIFY_WITH_TIMEOUT(window->windowTitle().endsWith(QLatin1String(" *")),
                             WindowKit::kWaitMs);
    kit.close();
    // Flushes the kit's ini, so the separate QSettings below reads what the window stored on
    // close.
    kit.ini->sync();
    QSettings stored(kit.iniPath(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Last/dirty")).toInt(), 1);
    QVERIFY(!stored.value(QStringLiteral("Main/geometry")).toByteArray().isEmpty());
    QVERIFY(!stored.value(QStringLiteral("Main/winstate")).toByteArray().isEmpty());
    // The change is in the working copy on disk, not only in memory.
    QSettings workingCopy(kit.workingCopy(), QSettings::IniFormat);
    // The working copy on disk holds the key in group form, "channel.3/freq", where the store uses
    // "channel.3.freq".
    QCOMPARE(workingCopy.value(QStringLiteral("channel.3/freq")).toDouble(), 101.5);

    // Reopening with the same kit must take the dirty flag back from the ini and show " *" again.
    window = kit.open();
    QVERIFY2(window->windowTitle().endsWith(QLatin1String(" *")),
             qPrintable(window->windowTitle()));
}

void TestFMManager::firstStartLanguage_data()
{
    // In each row: the language dialog button to click, the answer to the restart question
    // (NoButton queues none), the Board/lang value expected afterwards, and whether the window
    // then closes.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("closes");
    QTest::newRow("English") << "Beng" << int(QMessageBox::NoButton) << "en" << false;
    QTest::newRow("German, Close") << "Bger" << int(QMessageBox::Close) << "de" << true;
    QTest::newRow("German, Cancel") << "Bger" << int(QMessageBox::Cancel) << "" << false;
}

// The first start asks for a language one second after the window shows.
void TestFMManager::firstStartLanguage()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, closes);
    // The test runs the window's timer, so it need not wait the second out.
    int delayMs = -1;
    std::function<void()> question;
    // Replaces the window's timer with a lambda that only records the delay and the callback; the
    // scope guard below puts back the default by passing an empty function.
    HelpController::TestSeam::setTimer([&](int ms, const std::function<void()>& ask) {
        delayMs = ms;
        question = ask;
    });
    const auto restoreTimer = qScopeGuard([] { HelpController::TestSeam::setTimer({}); });
    WindowKit kit;
    // Removing the stored language makes the start count as a first start.
    kit.ini->remove(QStringLiteral("Board/lang"));
    if (answer != QMessageBox::NoButton)
        ModalQuestions::setNextAnswer(QMessageBox::StandardButton(answer));
    bool accepted = false;
    // Clicks the named button in the language dialog and records whether that accepted the dialog.
    ModalQuestions::setNextDialogAction([&](QDialog* dialog) {
        auto* pressed = dialog->findChild<QPushButton*>(button);
        if (pressed)
            pressed->click();
        accepted = dialog->result() == QDialog::Accepted;
        return dialog->result();
    });
    kit.open();
    QCOMPARE(delayMs, 1000);
    QVERIFY(question);
    // Nothing may be asked before the timer callback runs.
    QCOMPARE(ModalQuestions::asked(), QStringList());
    question();
    QVERIFY(ModalQuestions::asked().contains(QLatin1String("Select Language")));
    QVERIFY(accepted);
    QCOMPARE(kit.ini->value(QStringLiteral("Board/lang")).toString(), stored);
    // English is what start-up took already, so it needs no restart.
    QCOMPARE(ModalQuestions::asked().contains(QLatin1String("Sprachwechsel")),
             button == QLatin1String("Bger"));
    // With Close, the window goes away later through the event loop, so the check polls until
    // kit.window reads null.
    if (closes)
        QTRY_VERIFY_WITH_TIMEOUT(kit.window.isNull(), WindowKit::kWaitMs);
    else
        QVERIFY(!kit.window.isNull());
    // Every queued answer must have been used.
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMManager::storedLanguage_data()
{
    // In each row: the stored Board/lang value, whether the actDE and actEN menu actions are
    // checked, and the expected uiGerman. "EN" in capitals counts as English; "fr" checks neither
    // action yet leaves the texts German.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("uiIsGerman");
    QTest::newRow("de") << "de" << true << false << true;
    QTest::newRow("EN in capitals") << "EN" << false << true << false;
    QTest::newRow("fr") << "fr" << false << false << true;
}

void TestFMManager::storedLanguage()
{
    QFETCH(QString, stored);
    QFETCH(bool, german);
    QFETCH(bool, english);
    QFETCH(bool, uiIsGerman);
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/lang"), stored);
    kit.open();
    QCOMPARE(kit.find<QAction>(QStringLiteral("actDE"))->isChecked(), german);
    QCOMPARE(kit.find<QAction>(QStringLiteral("actEN"))->isChecked(), english);
    QCOMPARE(uiGerman, uiIsGerman);
}

void TestFMManager::menuLanguageSwitch()
{
    WindowKit kit;
    kit.open();
    // Cancel on the restart question keeps the stored "de", and the menu check stays on German.
    ModalQuestions::setNextAnswer(QMessageBox::Cancel);
    kit.trigger(QStringLiteral("actEN"));
    QCOMPARE(kit.ini->value(QStringLiteral("Board/lang")).toString(), QStringLiteral("de"));
    QVERIFY(kit.find<QAction>(QStringLiteral("actDE"))->isChecked());
    QVERIFY(!kit.find<QAction>(QStringLiteral("actEN"))->isChecked());

    // Close stores "en" and ends the window; the restart question has been asked once per trigger.
    ModalQuestions::setNextAnswer(QMessageBox::Close);
    kit.trigger(QStringLiteral("actEN"));
    QCOMPARE(kit.ini->value(QStringLiteral("Board/lang")).toString(), QStringLiteral("en"));
    QTRY_VERIFY_WITH_TIMEOUT(kit.window.isNull(), WindowKit::kWaitMs);
    QCOMPARE(ModalQuestions::asked().count(QStringLiteral("Sprachwechsel")), 2);
}

void TestFMManager::languageQuestionInTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("German") << "de"
                            << "Sprachwechsel"
                            << "Für den Sprachwechsel die Anwendung\nschließen und neu starten.";
    QTest::newRow("English") << "en"
                             << "Language change"
                             << "Close and restart the application\nfor language change.";
}

// The question about a switch of language speaks the window's language,
// as its buttons do.
void TestFMManager::languageQuestionInTheWindowsLanguage()
{
    QFETCH(QString, lang);
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/lang"), lang);
    // installLanguage may return null, as the guard's check allows; the guard removes any
    // translator it installed, so later tests start without it.
    QTranslator* translator = Startup::installLanguage(
        *kit.ini, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    const auto removeTranslator = qScopeGuard([translator] {
        if (translator)
            QCoreApplication::removeTranslator(translator);
        delete translator;
    });
    kit.open();
    ModalQuestions::setNextAnswer(QMessageBox::Cancel);
    // Triggers the action for the other language, so that the restart question is asked.
    kit.trigger(lang == QLatin1String("en") ? QStringLiteral("actDE") : QStringLiteral("actEN"));
    QTEST(ModalQuestions::asked().constLast(), "title");
    QTEST(ModalQuestions::askedTexts().constLast(), "text");
    // Cancel leaves the stored language as it was.
    QCOMPARE(kit.ini->value(QStringLiteral("Board/lang")).toString(), lang);
}

void TestFMManager::releaseNotesOnceAfterUpdate()
{
    WindowKit kit;
    // A stored software text that differs from versionText counts as an update.
    kit.ini->setValue(QStringLiteral("Board/soft"), QStringLiteral("Quorvin Generator v4.65"));
    FMManager* window = kit.open();
    window->askLang();
    // The first askLang shows the release notes and stores the current versionText, so the second
    // call asks nothing.
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Neuigkeiten")});
    QCOMPARE(kit.ini->value(QStringLiteral("Board/soft")).toString(), FMManager::versionText());
    window->askLang();
    QCOMPARE(ModalQuestions::asked().size(), 1);
}

void TestFMManager::examples_data()
{
    QTest::addColumn<QString>("action");
    // One row for each example action, act1 to act6.
    for (int n = 1; n <= 6; ++n)
        QTest::newRow(qPrintable(QStringLiteral("act%1").arg(n))) << QStringLiteral("act%1").arg(n);
}

// The menu texts name what each example holds; the project files are
// checked against them where they are made.
void TestFMManager::examples()
{
    QFETCH(QString, action);
    WindowKit& kit = kept.get();
    const QString previous = QDir::currentPath();
    // Example files are found relative to the current folder, so it is switched to the source root
    // only around the trigger.
    QVERIFY(QDir::setCurrent(QStringLiteral(TEST_SOURCE_ROOT)));
    FMManager* window = kit.window;
    const auto before = window->project();
    kit.trigger(action);
    QDir::setCurrent(previous);
    // The number after "act" names the file; for example, "act3" becomes "examples/11-3.fm".
    const QString file = QStringLiteral("examples/11-%1.fm").arg(action.mid(3));
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), file);
    QVERIFY(window->windowTitle().endsWith(file));
    QVERIFY(window->project() != before);
    QCOMPARE(ModalQuestions::asked(), QStringList());
}

void TestFMManager::missingExampleDoesNothing()
{
    WindowKit kit;
    const QString previous = QDir::currentPath();
    // The empty temporary folder holds no examples, so act2 must leave the project, the title and
    // the recent-file list untouched, and ask nothing.
    QVERIFY(QDir::setCurrent(kit.dir.path()));
    FMManager* window = kit.open();
    const auto before = window->project();
    const QString title = window->windowTitle();
    kit.trigger(QStringLiteral("act2"));
    QDir::setCurrent(previous);
    QCOMPARE(window->project(), before);
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(!kit.ini->contains(QStringLiteral("Last/file1")));
    QCOMPARE(ModalQuestions::asked(), QStringList());
}

void TestFMManager::exampleAudioFromAnyFolder_data()
{
    // In each row: the folder to start in (empty means the kit's temporary folder), the program
    // folder to set (empty leaves it alone), and the first recent file the load must store.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("recent");
    QTest::newRow("started in the source root keeps the relative path") << TEST_SOURCE_ROOT << ""
                                                                        << "examples/11-2.fm";
    QTest::newRow("started elsewhere takes the copy beside the program")
        << "" << PROGRAM_DIR << PROGRAM_DIR "/examples/11-2.fm";
}

// 11-2 names its audio relative to the folder above examples/; the files
// decode whichever copy of the example was loaded.
void TestFMManager::exampleAudioFromAnyFolder()
{
    QFETCH(QString, current);
    QFETCH(QString, programFolder);
    QFETCH(QString, recent);
    WindowKit kit;
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    // Restored by the scope guard even when a check fails partway.
    QVERIFY(QDir::setCurrent(current.isEmpty() ? kit.dir.path() : current));
    if (!programFolder.isEmpty())
        ProgramFolder::TestSeam::setPath(programFolder);
    FMManager* window = kit.open();
    kit.trigger(QStringLiteral("act2"));
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), recent);

    // Checks the first three audio sources: each path must stay relative, open with a decoder, and
    // yield bytes from a first 4096-byte decode.
    for (int n = 1; n <= 3; ++n) {
        SongInfo song;
        song.path = window->project()->get(QStringLiteral("audio.%1.file").arg(n)).toString();
        QVERIFY(song.path.startsWith(QLatin1String("examples/audio/")));
        DecoderSet decoders;
        QVERIFY2(openDecoder(decoders, song), qPrintable(song.path));
        QByteArray pcm(4096, '\0');
        bool end = false;
        QVERIFY2(decoders.decode(song.kind, pcm.data(), qint32(pcm.size()), end) > 0,
                 qPrintable(song.path));
    }
}

// Every text of the program has its English form, and the compiled file
// in the resources is the one start-up loads.
void TestFMManager::translationComplete()
{
    QFile ts(QStringLiteral(TEST_SOURCE_ROOT "/resources/quorvin_en.ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    int messages = 0;
    QString source;
    // Walks the .ts XML and keeps the most recent source text, so a failing translation can name
    // its source.
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // Any type attribute on a translation, such as unfinished or obsolete, fails the test
            // with that type and the source.
            QVERIFY2(type.isEmpty(), qPrintable(type + QStringLiteral(": ") + source));
            QVERIFY2(!xml.readElementText().isEmpty(), qPrintable(source));
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // More than 100 messages guards against a file that is empty or cut short.
    QVERIFY(messages > 100);

    QTranslator translator;
    // Loads the compiled file named by kTranslation and checks two known texts against it.
    QVERIFY(translator.load(QString::fromLatin1(Startup::kTranslation)));
    QCOMPARE(translator.translate("FMManager", "Beenden"), QStringLiteral("Quit"));
    QCOMPARE(translator.translate("FMManager", "Nicht gespeichert!"), QStringLiteral("Not saved!"));
}

void TestFMManager::languageAtStartup_data()
{
    // In each row: the Board/lang value (invalid means none is stored), the expected translation
    // of "Beenden", the standard button texts, and the locale language. Only "en" in any case
    // gives English; a missing value also does.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("quit");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QLocale::Language>("dates");
    const QStringList english{"Cancel", "Save", "Discard", "Close"};
    const QStringList german{"Abbrechen", "Speichern", "Verwerfen", "Schließen"};
    QTest::newRow("missing reads as en") << QVariant() << "Quit" << english << QLocale::English;
    QTest::newRow("EN in capitals") << QVariant("EN") << "Quit" << english << QLocale::English;
    QTest::newRow("fr shows German") << QVariant("fr") << "Beenden" << german << QLocale::German;
    QTest::newRow("de") << QVariant("de") << "Beenden" << german << QLocale::German;
}

// The toolkit's own buttons speak the language of the window's texts, and
// the window is built with its dates and sizes in that language.
void TestFMManager::languageAtStartup()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, quit);
    QFETCH(QStringList, buttons);
    QFETCH(QLocale::Language, dates);
    // Restores uiGerman whatever the outcome, since start-up changes this global.
    const auto keepLanguage = qScopeGuard([german = uiGerman] { uiGerman = german; });
    // The other language first, so that only start-up can set the right one.
    uiGerman = dates == QLocale::English;
    QTemporaryDir dir;
    QSettings ini(dir.filePath(QStringLiteral("q.ini")), QSettings::IniFormat);
    if (stored.isValid())
        ini.setValue(QStringLiteral("Board/lang"), stored);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QTranslator* translator = Startup::installLanguage(ini, *app);
    QCOMPARE(QCoreApplication::translate("FMManager", "Beenden"), quit);
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save |
                         QDialogButtonBox::Discard | QDialogButtonBox::Close);
    QStringList shown;
    for (const auto which : {QDialogButtonBox::Cancel, QDialogButtonBox::Save,
                             QDialogButtonBox::Discard, QDialogButtonBox::Close})
        shown.append(box.button(which)->text().remove(QLatin1Char('&')));
    // The translator is removed before the comparisons, because a failing QCOMPARE returns at once
    // and would leave it installed.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QCOMPARE(shown, buttons);
    QCOMPARE(uiLocale().language(), dates);
}

void TestFMManager::numbersUseThePoint()
{
    const QLocale before;
    // German defaults to a decimal comma, so this makes sure setNumberLocale is what brings back
    // the point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Startup::setNumberLocale();
    QCOMPARE(QLocale().toString(95.8), QStringLiteral("95.8"));
    bool ok = false;
    // Parsing must take "87.5" with a point and report success through ok.
    QCOMPARE(QLocale().toDouble(QStringLiteral("87.5"), &ok), 87.5);
    QVERIFY(ok);
    QLocale::setDefault(before);
}

QTEST_MAIN(TestFMManager)
#include "tst_fmmanager.moc"
