// The audio page driven by clicks and typing on a project file: sources and
// playlists added, deleted and renamed, the three source types with their
// forms, typed test-signal values, files added by the file chooser, and the
// page shown for a channel's source from the program window.
#include "AudioPageKit.h"

#include "../main/WindowKit.h"
#include "KeyRecorder.h"
#include "WheelNotches.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>

// Every test builds its own page through AudioPageKit or WindowKit, so no state carries from one
// test to the next.
class TestFMAudio : public QObject
{
    Q_OBJECT

private slots:
    void buttonsWaitForAStore();
    void attachLeavesTheOldStore();
    void addAndDeleteSources();
    void deleteNeedsANameCell();
    void typeSwitchesTheForm();
    void wheelTurnsOnlyAClickedField_data();
    void wheelTurnsOnlyAClickedField();
    void cutRowsKeepTheirForms();
    void typedFieldWritesOnlyItsValue_data();
    void typedFieldWritesOnlyItsValue();
    void remoteChangeWhileTyping_data();
    void remoteChangeWhileTyping();
    void focusingAFieldClearsTheSelection();
    void renameByTyping_data();
    void renameByTyping();
    void goneWithAnEditorOpen();
    void sourcePlayingAPlaylist_data();
    void sourcePlayingAPlaylist();
    void playlistsAddedAndDeleted();
    void filesToAnEmptyProject();
    void filesChosenAndDeleted();
    void selectPlaylistShowsTheSource_data();
    void selectPlaylistShowsTheSource();
    void showAudioFromTheWindow();
};

namespace {

// Object names of the add and delete buttons for sources, playlists and files.
const QStringList kButtons{"Baddsrc", "Bdelsrc", "Baddlist", "Bdellist", "Baddfile", "Bdelfile"};

// Two sources of the kind the page stores. Source 1 is type 0, shown with the sine form of four
// fields, and source 2 is type 1, the ramp with five fields, including a duration. Source 1's
// stored time of 9 has no field on its form.
AudioPageKit::Keys sineAndRamp()
{
    return {{"audio.1/name", "Ton"}, {"audio.1/used", 1},    {"audio.1/type", 0},
            {"audio.1/frq1", 1000},  {"audio.1/frq2", 2000}, {"audio.1/vol1", 50},
            {"audio.1/vol2", 60},    {"audio.1/time", 9},    {"audio.2/name", "Sweep"},
            {"audio.2/used", 1},     {"audio.2/type", 1},    {"audio.2/frq1", 100},
            {"audio.2/frq2", 5000},  {"audio.2/vol1", 20},   {"audio.2/vol2", 80},
            {"audio.2/time", 12}};
}

// Types into a field as the user does: select all, type, Enter.
void typeInto(QSpinBox* field, const QString& text)
{
    // A failing QVERIFY here leaves only this helper, and the calling test then goes on.
    QVERIFY(field);
    // Focus arrives as by a click; Ctrl+A then selects the old text, so the typed text replaces
    // it.
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Opens the editor of the current cell with F2, types, commits with Enter.
void renameCurrent(QTableWidget* table, const QString& text)
{
    table->setFocus();
    // F2 opens the current cell's editor.
    QTest::keyClick(table, Qt::Key_F2);
    // The editor sits on the viewport beside the test forms, whose fields
    // hold line edits of their own.
    auto* editor = table->viewport()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(editor);
    // Selecting all makes the typed name replace the old one.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from a queued call.
    QCoreApplication::processEvents();
}

} // namespace

void TestFMAudio::buttonsWaitForAStore()
{
    // A page with no store attached.
    FMAudio page;
    for (const QString& name : kButtons)
        QVERIFY2(!page.findChild<QPushButton*>(name)->isEnabled(), qPrintable(name));
    QTemporaryDir dir;
    // The store's file need not exist yet: a fresh path in a temporary directory enables all six
    // buttons.
    page.attach(QSharedPointer<FMSettings>::create(dir.filePath(QStringLiteral("p.fm"))));
    for (const QString& name : kButtons)
        QVERIFY2(page.findChild<QPushButton*>(name)->isEnabled(), qPrintable(name));
    // A null store disables the buttons again.
    page.attach({});
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("Baddsrc"))->isEnabled());
}

void TestFMAudio::attachLeavesTheOldStore()
{
    AudioPageKit kit;
    // A second store whose one source, added through setAudio, shows as "Audio-1".
    auto other = QSharedPointer<FMSettings>::create(kit.path(QStringLiteral("other.fm")));
    other->setAudio(QString());
    kit.page->attach(other);
    // The old store keeps no subscription for the page after the switch.
    QVERIFY(kit.store->subscriptions(kit.page.get()).isEmpty());
    QCOMPARE(kit.column(kit.sources()), QStringList{"Audio-1"});
    // Two sources added to the old store, and delivered, must not reach the page, which still
    // shows only the other store's source.
    kit.store->setAudio(QStringLiteral("/music/a.flac"));
    kit.store->setAudio(QStringLiteral("/music/b.flac"));
    kit.deliver();
    QCOMPARE(kit.column(kit.sources()), QStringList{"Audio-1"});
}

void TestFMAudio::addAndDeleteSources()
{
    AudioPageKit kit;
    kit.click(QStringLiteral("Baddsrc"));
    kit.click(QStringLiteral("Baddsrc"));
    QCOMPARE(kit.column(kit.sources()), (QStringList{"Audio-1", "Audio-2"}));
    // The added source is stored as used, and its form is the sine's: f1 is present and secs is
    // absent.
    QCOMPARE(kit.store->value(QStringLiteral("audio.2.used")).toInt(), 1);
    QCOMPARE(kit.typeBox(1)->currentText(), QStringLiteral("Sinus"));
    QVERIFY(kit.field(1, QStringLiteral("f1")));
    QVERIFY(!kit.field(1, QStringLiteral("secs")));

    // Selects row 0's name cell, which Bdelsrc needs.
    QTest::mouseClick(kit.sources()->viewport(), Qt::LeftButton, {},
                      AudioPageKit::cellCentre(kit.sources(), 0));
    kit.click(QStringLiteral("Bdelsrc"));
    // Deleting sets the source's used flag to 0, and its row leaves the table.
    QCOMPARE(kit.store->value(QStringLiteral("audio.1.used")).toInt(), 0);
    QCOMPARE(kit.column(kit.sources()), QStringList{"Audio-2"});

    // A deleted source is taken again by the next one added.
    kit.click(QStringLiteral("Baddsrc"));
    // The new source takes id 1 again, so it is named "Audio-1" and sorted before "Audio-2".
    QCOMPARE(kit.column(kit.sources()), (QStringList{"Audio-1", "Audio-2"}));
}

void TestFMAudio::deleteNeedsANameCell()
{
    AudioPageKit kit({{"audio.1/name", "Datei"},
                      {"audio.1/type", 2},
                      {"audio.1/file", "/music/a.flac"},
                      {"audio.2/name", "Zwei"}});
    QCOMPARE(kit.column(kit.sources()), (QStringList{"Datei", "Zwei"}));
    // Column 2 holds the file cell, not the name.
    QTest::mouseClick(kit.sources()->viewport(), Qt::LeftButton, {},
                      AudioPageKit::cellCentre(kit.sources(), 0, 2));
    QVERIFY(kit.sources()->item(0, 2)->isSelected());
    kit.click(QStringLiteral("Bdelsrc"));
    // With the file cell selected, delete does nothing: used stays 1, given 1 as the default for
    // an absent key. The current cell still moves to row 1, column 0.
    QCOMPARE(kit.store->value(QStringLiteral("audio.1.used"), 1).toInt(), 1);
    QCOMPARE(kit.column(kit.sources()), (QStringList{"Datei", "Zwei"}));
    QCOMPARE(kit.sources()->currentRow(), 1);
    QCOMPARE(kit.sources()->currentColumn(), 0);
}

void TestFMAudio::typeSwitchesTheForm()
{
    AudioPageKit kit(sineAndRamp());
    // The QPointer becomes null once the sine form is destroyed.
    QPointer<QWidget> sine = kit.form(0);
    QVERIFY(sine && !kit.field(0, QStringLiteral("secs")));
    QCOMPARE(kit.field(0, QStringLiteral("f2"))->value(), 2000);

    // Down moves the type box to the next type, the ramp.
    QTest::keyClick(kit.typeBox(0), Qt::Key_Down);
    kit.deliver();
    QCOMPARE(kit.store->audioSource(1).type, int(AudioSource::Ramp));
    // The old form may go only after the event loop runs, so the check is repeated until it does.
    QTRY_VERIFY(sine.isNull());
    // The ramp form holds five spin boxes and the sine form four; the stored values fill them,
    // with secs at 9.
    QCOMPARE(kit.form(0)->findChildren<QSpinBox*>().size(), 5);
    QCOMPARE(kit.field(0, QStringLiteral("secs"))->value(), 9);
    // The table asks for the room its widest form needs.
    QVERIFY(kit.sources()->minimumWidth() >
            kit.form(0)->sizeHint().width() + kit.typeBox(0)->sizeHint().width());
    QCOMPARE(kit.field(0, QStringLiteral("v1"))->value(), 50);

    QTest::keyClick(kit.typeBox(0), Qt::Key_Up);
    kit.deliver();
    QCOMPARE(kit.store->audioSource(1).type, int(AudioSource::Sine));
    QCOMPARE(kit.form(0)->findChildren<QSpinBox*>().size(), 4);
    QCOMPARE(kit.field(0, QStringLiteral("f1"))->value(), 1000);

    kit.typeBox(0)->setFocus();
    // End picks the last type, the file. Its row then has no form and an empty file cell.
    QTest::keyClick(kit.typeBox(0), Qt::Key_End);
    kit.deliver();
    QCOMPARE(kit.store->audioSource(1).type, int(AudioSource::File));
    QVERIFY(!kit.form(0));
    QVERIFY(kit.sources()->item(0, 2));
    QCOMPARE(kit.sources()->item(0, 2)->text(), QString());
    // The other row kept its form and values.
    QCOMPARE(kit.field(1, QStringLiteral("secs"))->value(), 12);
}

void TestFMAudio::wheelTurnsOnlyAClickedField_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("sine L: frequency") << 0 << "f1";
    QTest::newRow("ramp seconds") << 1 << "secs";
    // "type" selects the row's type box instead of a spin box.
    QTest::newRow("type box") << 0 << "type";
}

// The pointer rests on a field while the operator turns the wheel to
// scroll the page: the source stays as it is until he clicks into the field.
void TestFMAudio::wheelTurnsOnlyAClickedField()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    AudioPageKit kit(sineAndRamp());
    // Focus checks below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(kit.page.get()));
    QWidget* field = name == QLatin1String("type") ? static_cast<QWidget*>(kit.typeBox(row))
                                                   : kit.field(row, name);
    QVERIFY(field);
    // The table takes the focus, so the field under the pointer has none.
    kit.sources()->setFocus();
    // Source ids start at 1 while table rows start at 0.
    const int id = row + 1;
    const auto values = [&kit, id] {
        const AudioSource source = kit.store->audioSource(id);
        return QList<int>{source.type, source.frq1, source.frq2,
                          source.vol1, source.vol2, source.time};
    };
    const QList<int> before = values();

    // Three notches over the unfocused field must change nothing in the store.
    turnWheel(field, -3);
    kit.deliver();
    QCOMPARE(values(), before);

    // A click near the field's left edge gives it focus. A type box also opens its list, which is
    // closed again.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, field->height() / 2));
    if (auto* box = qobject_cast<QComboBox*>(field))
        box->hidePopup();
    QVERIFY(field->hasFocus());
    // One notch, now that the field has focus, must change the source.
    turnWheel(field, -1);
    kit.deliver();
    QVERIFY(values() != before);
}

void TestFMAudio::cutRowsKeepTheirForms()
{
    AudioPageKit kit(sineAndRamp());
    // Removing source 1 leaves Sweep, with its ramp form, in row 0.
    kit.store->removeAudio(1);
    kit.deliver();
    QCOMPARE(kit.column(kit.sources()), QStringList{"Sweep"});
    QCOMPARE(kit.field(0, QStringLiteral("f2"))->value(), 5000);
    QVERIFY(kit.field(0, QStringLiteral("secs")));

    // Row 1 was cut with its form; building it again must not reuse it.
    kit.store->setAudio(QString());
    kit.deliver();
    QCOMPARE(kit.column(kit.sources()), (QStringList{"Ton", "Sweep"}));
    QVERIFY(!kit.field(0, QStringLiteral("secs")));
    QCOMPARE(kit.field(0, QStringLiteral("f1"))->value(), 1000);
    QCOMPARE(kit.field(1, QStringLiteral("secs"))->value(), 12);

    // A form replaced by a file cell is gone as well.
    kit.store->setAudioType(2, AudioSource::File);
    kit.deliver();
    kit.store->setAudioType(2, AudioSource::Ramp);
    kit.deliver();
    QCOMPARE(kit.field(1, QStringLiteral("v2"))->value(), 80);
}

void TestFMAudio::typedFieldWritesOnlyItsValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    // Each row names the row, the field's object name, the text typed, the key that must be
    // written and the value stored.
    QTest::newRow("sine left frequency") << 0 << "f1"
                                         << "1230"
                                         << "frq1" << 1230;
    QTest::newRow("sine right volume") << 0 << "v2"
                                       << "7"
                                       << "vol2" << 7;
    QTest::newRow("ramp end frequency") << 1 << "f2"
                                        << "880"
                                        << "frq2" << 880;
    QTest::newRow("ramp duration") << 1 << "secs"
                                   << "33"
                                   << "time" << 33;
}

void TestFMAudio::typedFieldWritesOnlyItsValue()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(int, stored);
    AudioPageKit kit(sineAndRamp());
    const AudioSource before = kit.store->audioSource(row + 1);
    // The recorder subscribes to the "audio" keys so that every key the edit writes is seen.
    KeyRecorder recorder;
    kit.store->subscribe(QStringLiteral("audio"), &recorder);

    typeInto(kit.field(row, field), typed);
    recorder.collect();
    kit.deliver();

    const QString written = QStringLiteral("audio.%1/%2").arg(row + 1).arg(key);
    // Exactly one key is written: the edited field's.
    QCOMPARE(recorder.keys(), QStringList{written});
    QCOMPARE(kit.store->value(written).toInt(), stored);
    AudioSource expected = before;
    // Maps each key name to the matching member of the expected source, so the change can be
    // applied to a copy of the source as it was.
    const std::map<QString, quint16*> fields{{"frq1", &expected.frq1},
                                             {"frq2", &expected.frq2},
                                             {"vol1", &expected.vol1},
                                             {"vol2", &expected.vol2},
                                             {"time", &expected.time}};
    *fields.at(key) = quint16(stored);
    QCOMPARE(kit.store->audioSource(row + 1), expected);
    // The sine form shows no duration: it stays as stored.
    QCOMPARE(kit.store->audioSource(1).time, quint16(9));
}

void TestFMAudio::remoteChangeWhileTyping_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::newRow("Return writes what was typed") << "Return" << 500;
    QTest::newRow("Escape shows the remote value") << "Escape" << 300;
}

// The operator types 50 into the sine's left frequency when a remote client
// sets it to 300; his next digit goes on after his own, and Return writes
// what he typed.
void TestFMAudio::remoteChangeWhileTyping()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    AudioPageKit kit(sineAndRamp());
    QSpinBox* f1 = kit.field(0, QStringLiteral("f1"));
    QVERIFY(f1);
    // Types as a user would, but without Return, so the typed "50" is still pending.
    f1->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(f1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f1, QStringLiteral("50"));

    // A remote write of 300 while the field holds the typed text; set returns 0 here.
    QCOMPARE(kit.store->set(QStringLiteral("audio.1.frq1"), 300), 0);
    kit.deliver();
    // The field is the same object: the remote change did not rebuild the form.
    QCOMPARE(kit.field(0, QStringLiteral("f1")), f1);
    // The typed text survives the remote change.
    QCOMPARE(f1->cleanText(), QStringLiteral("50"));
    if (key == QLatin1String("Return")) {
        // The "0" follows the typed "50", giving "500", which Return writes.
        QTest::keyClicks(f1, QStringLiteral("0"));
        QTest::keyClick(f1, Qt::Key_Return);
    } else {
        // Escape drops the typed text, and the field then shows the stored 300.
        QTest::keyClick(f1, Qt::Key_Escape);
    }
    kit.deliver();
    // Focus leaves the field, and a second delivery must not bring back a different value.
    f1->clearFocus();
    kit.deliver();
    QCOMPARE(kit.store->audioSource(1).frq1, quint16(stored));
    QCOMPARE(f1->cleanText(), QString::number(stored));
}

void TestFMAudio::focusingAFieldClearsTheSelection()
{
    AudioPageKit kit(sineAndRamp());
    QVERIFY(QTest::qWaitForWindowActive(kit.page.get()));
    // Selects row 1's name cell, so the table has a selection to lose.
    QTest::mouseClick(kit.sources()->viewport(), Qt::LeftButton, {},
                      AudioPageKit::cellCentre(kit.sources(), 1));
    QVERIFY(!kit.sources()->selectedItems().isEmpty());
    // Focus given by Tab, not by a click, to a field in row 0.
    kit.field(0, QStringLiteral("v1"))->setFocus(Qt::TabFocusReason);
    QVERIFY(kit.field(0, QStringLiteral("v1"))->hasFocus());
    QVERIFY(kit.sources()->selectedItems().isEmpty());
}

void TestFMAudio::renameByTyping_data()
{
    QTest::addColumn<bool>("playlist");
    QTest::addColumn<QString>("key");
    QTest::newRow("a source") << false << "audio.1.name";
    QTest::newRow("a playlist") << true << "playlist.1.name";
}

void TestFMAudio::renameByTyping()
{
    QFETCH(bool, playlist);
    QFETCH(QString, key);
    // The playlist row exists because playlist 1 holds a file.
    AudioPageKit kit({{"audio.1/name", "Alt"}, {"playlist.1/0", "/music/a.flac"}});
    QVERIFY(QTest::qWaitForWindowActive(kit.page.get()));
    QTableWidget* table = playlist ? static_cast<QTableWidget*>(kit.playlists())
                                   : static_cast<QTableWidget*>(kit.sources());
    table->setCurrentCell(0, 0);
    renameCurrent(table, QStringLiteral("Neu"));
    kit.deliver();
    QCOMPARE(kit.store->value(key).toString(), QStringLiteral("Neu"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Neu"));
    // Renaming leaves the row's id, kept under UserRole, at 1.
    QCOMPARE(table->item(0, 0)->data(Qt::UserRole).toInt(), 1);
}

void TestFMAudio::goneWithAnEditorOpen()
{
    AudioPageKit kit({{"audio.1/name", "Alt"}, {"audio.1/type", 2}});
    QVERIFY(QTest::qWaitForWindowActive(kit.page.get()));
    // Row 0's name cell is current, so F2 edits the name.
    kit.sources()->setCurrentCell(0, 0);
    kit.sources()->setFocus();
    QTest::keyClick(kit.sources(), Qt::Key_F2);
    auto* editor =
        kit.sources()->viewport()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Neu"));
    // The window's close commits the editor while the page goes.
    kit.page.reset();
    // The name typed into the open editor is not stored, and the stored name stays "Alt".
    QCOMPARE(kit.store->audioSource(1).name, QStringLiteral("Alt"));
}

void TestFMAudio::sourcePlayingAPlaylist_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // A file reference to a playlist shows as "playlist.3" followed by the playlist's name in
    // brackets, or alone when the playlist has no name.
    QTest::newRow("named playlist") << "Rock"
                                    << "playlist.3 (Rock)";
    QTest::newRow("playlist without a name") << ""
                                             << "playlist.3";
}

void TestFMAudio::sourcePlayingAPlaylist()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    AudioPageKit::Keys keys{{"audio.1/name", "Liste"},
                            {"audio.1/type", 2},
                            {"audio.1/file", "playlist.3"},
                            {"playlist.3/0", "/music/a.flac"}};
    // The name key is written only when the row gives a name.
    if (!name.isEmpty())
        keys.append({"playlist.3/name", name});
    AudioPageKit kit(keys);
    const QTableWidgetItem* file = kit.sources()->item(0, 2);
    QVERIFY(file);
    QCOMPARE(file->text(), shown);
    QCOMPARE(file->toolTip(), shown);
    // Under UserRole the cell keeps the reference as stored.
    QCOMPARE(file->data(Qt::UserRole).toString(), QStringLiteral("playlist.3"));
    // The playlist table shows the name, or "Playlist.3" with a capital P when there is none.
    QCOMPARE(kit.column(kit.playlists()),
             QStringList{name.isEmpty() ? QStringLiteral("Playlist.3") : name});

    // Renaming the playlist shows in the source table.
    kit.playlists()->setCurrentCell(0, 0);
    renameCurrent(kit.playlists(), QStringLiteral("Jazz"));
    kit.deliver();
    // A rename in the playlist table changes the source's file cell too.
    QCOMPARE(kit.sources()->item(0, 2)->text(), QStringLiteral("playlist.3 (Jazz)"));
}

void TestFMAudio::playlistsAddedAndDeleted()
{
    AudioPageKit kit;
    // Playlist 1 is current even while no playlist exists.
    QCOMPARE(kit.page->currentPlaylist(), 1);
    kit.click(QStringLiteral("Baddlist"));
    kit.click(QStringLiteral("Baddlist"));
    QCOMPARE(kit.column(kit.playlists()), (QStringList{"Playlist.1", "Playlist.2"}));
    // The playlist added last becomes current.
    QCOMPARE(kit.playlists()->currentRow(), 1);
    QCOMPARE(kit.page->currentPlaylist(), 2);

    kit.store->addPlaylistFiles(1, -1, {kit.path(QStringLiteral("a.flac"))});
    kit.deliver();
    // Adding a file to playlist 1 leaves playlist 2 current, so the file table stays empty.
    QCOMPARE(kit.page->currentPlaylist(), 2);
    QCOMPARE(kit.files()->rowCount(), 0);

    // Deleting the current playlist 2 makes playlist 1 current and shows its file.
    kit.click(QStringLiteral("Bdellist"));
    QCOMPARE(kit.column(kit.playlists()), QStringList{"Playlist.1"});
    QCOMPARE(kit.page->currentPlaylist(), 1);
    QCOMPARE(kit.column(kit.files()), QStringList{kit.path(QStringLiteral("a.flac"))});
    QCOMPARE(kit.store->playlists().keys(), QList<int>{1});

    kit.click(QStringLiteral("Bdellist"));
    QCOMPARE(kit.playlists()->rowCount(), 0);
    QCOMPARE(kit.files()->rowCount(), 0);
    // After the last playlist goes, 1 stays the current number, and its file key is removed from
    // the store.
    QCOMPARE(kit.page->currentPlaylist(), 1);
    QVERIFY(kit.store->playlists().isEmpty());
    QVERIFY(!kit.store->value(QStringLiteral("playlist.1.0")).isValid());
}

void TestFMAudio::filesToAnEmptyProject()
{
    AudioPageKit kit;
    QCOMPARE(kit.playlists()->rowCount(), 0);
    const QStringList chosen{kit.path(QStringLiteral("a.flac")), kit.path(QStringLiteral("b.ogg"))};
    // Queues the names that the next file chooser returns.
    ModalQuestions::setNextFileNames(chosen);
    kit.click(QStringLiteral("Baddfile"));
    // The chooser asked once, under this title.
    QCOMPARE(ModalQuestions::asked(), QStringList{"Audio Dateien hinzufügen"});
    // With no playlist in the project, the files go into a new playlist 1 that is shown and made
    // current.
    QCOMPARE(kit.store->playlist(1), chosen);
    QCOMPARE(kit.column(kit.playlists()), QStringList{"Playlist.1"});
    QCOMPARE(kit.playlists()->item(0, 0)->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(kit.column(kit.files()), chosen);
}

void TestFMAudio::filesChosenAndDeleted()
{
    AudioPageKit kit({{"playlist.1/0", "/music/a.flac"},
                      {"playlist.1/1", "/music/b.flac"},
                      {"playlist.1/2", "/music/c.flac"}});
    // Nothing chosen: nothing changes.
    kit.click(QStringLiteral("Baddfile"));
    QCOMPARE(kit.store->playlist(1).size(), 3);
    // Nothing selected: nothing deleted.
    kit.click(QStringLiteral("Bdelfile"));
    QCOMPARE(kit.store->playlist(1).size(), 3);

    // A plain click selects row 0, and a Ctrl click adds row 2, so a and c are deleted and b
    // remains.
    QTest::mouseClick(kit.files()->viewport(), Qt::LeftButton, {},
                      AudioPageKit::cellCentre(kit.files(), 0));
    QTest::mouseClick(kit.files()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      AudioPageKit::cellCentre(kit.files(), 2));
    kit.click(QStringLiteral("Bdelfile"));
    QCOMPARE(kit.store->playlist(1), QStringList{"/music/b.flac"});
    QCOMPARE(kit.column(kit.files()), QStringList{"/music/b.flac"});
}

void TestFMAudio::selectPlaylistShowsTheSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("playlist");
    // Each row gives the source id, the table row expected to become current and the playlist
    // expected to be current. Source 4 refers to "PLAYLIST.2" in capitals and still finds playlist
    // 2. A sine source or a file source of a plain file only selects its row, and id 9 selects
    // nothing.
    QTest::newRow("file source of playlist 2") << 3 << 2 << 2;
    QTest::newRow("reference in upper case") << 4 << 3 << 2;
    QTest::newRow("sine source only selects") << 1 << 0 << 1;
    QTest::newRow("file source of a file") << 2 << 1 << 1;
    QTest::newRow("unknown id changes nothing") << 9 << -1 << 1;
}

void TestFMAudio::selectPlaylistShowsTheSource()
{
    QFETCH(int, source);
    QFETCH(int, row);
    QFETCH(int, playlist);
    AudioPageKit kit({{"audio.1/name", "Ton"},
                      {"audio.2/name", "Datei"},
                      {"audio.2/type", 2},
                      {"audio.2/file", "/music/x.wav"},
                      {"audio.3/name", "Liste"},
                      {"audio.3/type", 2},
                      {"audio.3/file", "playlist.2"},
                      {"audio.4/name", "LISTE"},
                      {"audio.4/type", 2},
                      {"audio.4/file", "PLAYLIST.2"},
                      {"playlist.1/0", "/music/a.flac"},
                      {"playlist.2/0", "/music/b.flac"}});
    // Nothing is current to begin with, so the -1 case shows that nothing got selected.
    kit.sources()->setCurrentCell(-1, -1);
    kit.page->selectPlaylist(source);
    QCOMPARE(kit.sources()->currentRow(), row);
    QCOMPARE(kit.page->currentPlaylist(), playlist);
    // The file table shows the playlist that is current.
    QCOMPARE(kit.column(kit.files()), kit.store->playlist(playlist));
}

void TestFMAudio::showAudioFromTheWindow()
{
    WindowKit window;
    // Values are written as strings here, with type "2", and still give a file source of playlist
    // 2.
    window.writeProject(QStringLiteral("q.fm"), {{"audio.1/name", "Ton"},
                                                 {"audio.2/name", "Liste"},
                                                 {"audio.2/type", "2"},
                                                 {"audio.2/file", "playlist.2"},
                                                 {"playlist.1/0", "/music/a.flac"},
                                                 {"playlist.2/0", "/music/b.flac"}});
    FMManager* manager = window.open();
    // Showing source 2 switches the window's stack to page 1, selects the source's row 1 and shows
    // playlist 2's file.
    manager->showAudio(2);
    QCOMPARE(window.find<QStackedWidget>(QStringLiteral("stackedWidget"))->currentIndex(), 1);
    auto* page = window.find<FMAudio>(QStringLiteral("FMAudioUI"));
    QVERIFY(page);
    QCOMPARE(page->findChild<SrcAudio*>(QStringLiteral("sources"))->currentRow(), 1);
    QCOMPARE(page->currentPlaylist(), 2);
    QCOMPARE(page->findChild<SrcFiles*>(QStringLiteral("files"))->item(0, 0)->text(),
             QStringLiteral("/music/b.flac"));
    window.close();
}

QTEST_MAIN(TestFMAudio)
#include "tst_fmaudio.moc"
