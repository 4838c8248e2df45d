// The audio page's tables as drag sources and drop targets: drags are taken
// from the tables' own drag data, drops are delivered as events on their
// viewports. Also the file table's context menu and the song information.
#include "AudioPageKit.h"

#include "KeyRecorder.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

// Each slot builds its own AudioPageKit from a key set, so no table or store state carries over
// between slots or between data rows.
class TestAudioTables : public QObject
{
    Q_OBJECT

private slots:
    void draggedFilesKeepTheirNames_data();
    void draggedFilesKeepTheirNames();
    void urlDrops_data();
    void urlDrops();
    void urlsFromTheFileExplorerEnter();
    void sourceDrops_data();
    void sourceDrops();
    void dragTexts();
    void playNow_data();
    void playNow();
    void noMenuOverAnEmptyArea();
    void focusInFollowsTheFocus();
    void digitBeyondTheRangeSaysWhy_data();
    void digitBeyondTheRangeSaysWhy();
    void songInfo();
    void largePlaylistDrawnOncePerPass();
    void songColoursOnWhite();
};

namespace {

// kA and kB are playlist 1's files in that order; kNew is in neither playlist, so where it lands
// in the result shows where a drop went.
const QString kA = QStringLiteral("/music/a.flac");
const QString kB = QStringLiteral("/music/b.flac");
const QString kNew = QStringLiteral("/new/n.ogg");

// Playlist 1 holds kA then kB; playlist 2, named Rock, holds one file; source 1 is "Datei" with
// type 2 and file /music/x.wav; source 2 has only its name. The tests expect the files table to
// show playlist 1, row 1 of the playlists table to be playlist 2, and row 0 of the sources table
// to be source 1.
AudioPageKit::Keys twoPlaylists()
{
    return {{"playlist.1/0", kA},
            {"playlist.1/1", kB},
            {"playlist.2/name", "Rock"},
            {"playlist.2/0", "/rock/r.mp3"},
            {"audio.1/name", "Datei"},
            {"audio.1/type", 2},
            {"audio.1/file", "/music/x.wav"},
            {"audio.2/name", "Ton"}};
}

// The caller owns the returned object; each caller here puts it in a unique_ptr.
QMimeData* urlData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// The defaults of 44100 Hz and two channels give the "44.1 kHz Stereo" line that songInfo expects
// for row 0.
SongInfo song(const QString& path, int kind, int sampleRate = 44100, int channels = 2)
{
    SongInfo info;
    info.path = path;
    info.kind = kind;
    info.sampleRate = sampleRate;
    info.channels = channels;
    return info;
}

// Only the Base role changes; the song colours checked in songInfo and songColoursOnWhite are
// worked out from it.
void setBase(QTableWidget* table, const QColor& colour)
{
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, colour);
    table->setPalette(palette);
}

} // namespace

// Each name holds a character that means something in a URL. It must come back unchanged from the
// drag's URL, so none may be read as a fragment, a query or a percent escape.
void TestAudioTables::draggedFilesKeepTheirNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("hash") << "a#b.flac";
    QTest::newRow("percent and hex digits") << "x%41y.flac";
    QTest::newRow("encoded blank") << "x%20y.flac";
    QTest::newRow("question mark") << "what?.ogg";
    QTest::newRow("blank") << "a b.wav";
}

void TestAudioTables::draggedFilesKeepTheirNames()
{
    QFETCH(QString, name);
    AudioPageKit kit(twoPlaylists());
    const QString path = kit.path(name);
    // Index -1 appends, so after deliver() the new file is row 2, after kA and kB.
    kit.store->addPlaylistFiles(1, -1, {path});
    kit.deliver();
    QCOMPARE(kit.files()->item(2, 0)->text(), path);

    // Dragging row 2 of the files table must give exactly one URL, whose local file is the full
    // path.
    std::unique_ptr<QMimeData> drag(AudioPageKit::dragRows(kit.files(), {2}));
    QCOMPARE(drag->urls().size(), 1);
    QCOMPARE(drag->urls().constFirst().toLocalFile(), path);

    // onto playlist 2, and as a file source's file
    QVERIFY(AudioPageKit::dragAndDrop(kit.playlists(), AudioPageKit::cellCentre(kit.playlists(), 1),
                                      drag.get()));
    // A drop onto row 1 of the playlists table appends to playlist 2, after its one file.
    QCOMPARE(kit.store->playlist(2), (QStringList{"/rock/r.mp3", path}));
    // Cell (0, 2) is source 1's file cell. The store gets the full path, while the cell shows only
    // the file name.
    QVERIFY(AudioPageKit::dragAndDrop(kit.sources(), AudioPageKit::cellCentre(kit.sources(), 0, 2),
                                      drag.get()));
    kit.deliver();
    QCOMPARE(kit.store->audioSource(1).file, path);
    QCOMPARE(kit.sources()->item(0, 2)->text(), name);
}

void TestAudioTables::urlDrops_data()
{
    QTest::addColumn<QString>("table");
    // Row -1 drops at belowRows(); any other value drops on that row's centre.
    QTest::addColumn<int>("row"); // -1: below the last row
    QTest::addColumn<QList<QUrl>>("urls");
    // What dragAndDrop() returns, checked separately from what the store holds after the drop.
    QTest::addColumn<bool>("acceptedWhileDragging");
    QTest::addColumn<QStringList>("playlist1");
    QTest::addColumn<QStringList>("playlist2");
    const QList<QUrl> one{QUrl::fromLocalFile(kNew)};
    const QStringList list1{kA, kB};
    const QStringList list2{"/rock/r.mp3"};
    QTest::newRow("files: below the last row appends")
        << "files" << -1 << one << true << QStringList{kA, kB, kNew} << list2;
    QTest::newRow("files: onto a row inserts before it")
        << "files" << 1 << one << true << QStringList{kA, kNew, kB} << list2;
    QTest::newRow("files: several in order")
        << "files" << 0 << QList<QUrl>{QUrl::fromLocalFile(kNew), QUrl::fromLocalFile("/new/m.wav")}
        << true << QStringList{kNew, "/new/m.wav", kA, kB} << list2;
    // The web address is still accepted during the drag, but nothing is added: both playlists stay
    // as they were.
    QTest::newRow("files: a web address is no file")
        << "files" << -1 << QList<QUrl>{QUrl("http://example.org/a.mp3")} << true << list1 << list2;
    QTest::newRow("playlists: onto a row appends to that playlist")
        << "playlists" << 1 << one << true << list1 << QStringList{"/rock/r.mp3", kNew};
    // On the playlists table a drop outside every row has no playlist to add to and is refused
    // while dragging.
    QTest::newRow("playlists: outside a row is refused")
        << "playlists" << -1 << one << false << list1 << list2;
}

void TestAudioTables::urlDrops()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, acceptedWhileDragging);
    QFETCH(QStringList, playlist1);
    QFETCH(QStringList, playlist2);
    AudioPageKit kit(twoPlaylists());
    QTableWidget* target = kit.find<QTableWidget>(table);
    const QPoint at =
        row < 0 ? AudioPageKit::belowRows(target) : AudioPageKit::cellCentre(target, row);
    std::unique_ptr<QMimeData> data(urlData(urls));
    QCOMPARE(AudioPageKit::dragAndDrop(target, at, data.get()), acceptedWhileDragging);
    kit.deliver();
    QCOMPARE(kit.store->playlist(1), playlist1);
    QCOMPARE(kit.store->playlist(2), playlist2);
    // The files table must show playlist 1 exactly as the store holds it, so table and store agree
    // after the drop.
    QCOMPARE(kit.column(kit.files()), playlist1);
}

// Drag-enter is accepted for file URLs on all three tables, and on the sources table also for a
// text that names a playlist.
void TestAudioTables::urlsFromTheFileExplorerEnter()
{
    AudioPageKit kit(twoPlaylists());
    std::unique_ptr<QMimeData> urls(urlData({QUrl::fromLocalFile(kNew)}));
    std::unique_ptr<QMimeData> text(textData(QStringLiteral("Playlist.2")));
    QVERIFY(AudioPageKit::entered(kit.files(), urls.get()));
    QVERIFY(AudioPageKit::entered(kit.playlists(), urls.get()));
    QVERIFY(AudioPageKit::entered(kit.sources(), urls.get()));
    QVERIFY(AudioPageKit::entered(kit.sources(), text.get()));
}

void TestAudioTables::sourceDrops_data()
{
    // "playlist 2" drags row 1 of the playlists table, "text:" makes a text drag, and "url:" makes
    // a URL drag.
    QTest::addColumn<QString>("dragged"); // "playlist 2", "source 1 file", text, or a URL
    QTest::addColumn<int>("column");      // where on row 0 (the file source); -1 below the rows
    QTest::addColumn<QString>("file");    // audio.1.file afterwards
    QTest::addColumn<QString>("shown");   // its cell text
    QTest::addColumn<QStringList>("names");
    const QString x = QStringLiteral("/music/x.wav");
    const QStringList two{"Datei", "Ton"};
    // The store keeps "Playlist.2", while the cell adds the playlist's name in brackets.
    QTest::newRow("a playlist onto a file source") << "playlist 2" << 2 << "Playlist.2"
                                                   << "Playlist.2 (Rock)" << two;
    QTest::newRow("text onto a file source") << "text:/music/y.ogg" << 2 << "/music/y.ogg"
                                             << "y.ogg" << two;
    QTest::newRow("text onto a name cell is refused")
        << "text:/music/y.ogg" << 0 << x << "x.wav" << two;
    QTest::newRow("a URL onto a name cell is refused")
        << "url:/music/y.ogg" << 0 << x << "x.wav" << two;
    QTest::newRow("a web address is refused")
        << "url:http://example.org/y.ogg" << 2 << x << "x.wav" << two;
    // A drop on the type cell (column 1) leaves source 1 alone and adds a third source named
    // "Audio-3".
    QTest::newRow("text onto the type cell adds a file source")
        << "text:/music/y.ogg" << 1 << x << "x.wav" << QStringList{"Datei", "Ton", "Audio-3"};
    QTest::newRow("a playlist below the rows adds a file source")
        << "playlist 2" << -1 << x << "x.wav" << QStringList{"Datei", "Ton", "Audio-3"};
}

void TestAudioTables::sourceDrops()
{
    QFETCH(QString, dragged);
    QFETCH(int, column);
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(QStringList, names);
    AudioPageKit kit(twoPlaylists());
    std::unique_ptr<QMimeData> data;
    if (dragged == QLatin1String("playlist 2"))
        data.reset(AudioPageKit::dragRows(kit.playlists(), {1}));
    else if (dragged.startsWith(QLatin1String("text:")))
        data.reset(textData(dragged.mid(5)));
    else
        data.reset(urlData(
            {QUrl(dragged.startsWith(QLatin1String("url:/")) ? QUrl::fromLocalFile(dragged.mid(4))
                                                             : QUrl(dragged.mid(4)))}));
    const QPoint at = column < 0 ? AudioPageKit::belowRows(kit.sources())
                                 : AudioPageKit::cellCentre(kit.sources(), 0, column);
    // The return value is not checked here; the outcome is judged only by the store and the table.
    AudioPageKit::dragAndDrop(kit.sources(), at, data.get());
    kit.deliver();
    QCOMPARE(kit.store->audioSource(1).file, file);
    QCOMPARE(kit.store->audioSource(1).name, QStringLiteral("Datei"));
    // Row 0 must still carry source number 1 in Qt::UserRole, so a drop never moves or renumbers
    // the file source.
    QCOMPARE(kit.sources()->item(0, 0)->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(kit.sources()->item(0, 2)->text(), shown);
    QCOMPARE(kit.column(kit.sources()), names);
    // When a source was added, it must be a file source whose file is set.
    if (names.size() == 3) {
        QCOMPARE(kit.store->audioSource(3).type, int(AudioSource::File));
        QVERIFY(!kit.store->audioSource(3).file.isEmpty());
    }
}

// The text of a drag depends on the column: the name cell gives the source number, the file cell
// gives the path, and a playlist row gives "Playlist.1".
void TestAudioTables::dragTexts()
{
    AudioPageKit kit(twoPlaylists());
    std::unique_ptr<QMimeData> name(AudioPageKit::dragRows(kit.sources(), {0}, 0));
    QCOMPARE(name->text(), QStringLiteral("1"));
    std::unique_ptr<QMimeData> file(AudioPageKit::dragRows(kit.sources(), {0}, 2));
    QCOMPARE(file->text(), QStringLiteral("/music/x.wav"));
    std::unique_ptr<QMimeData> list(AudioPageKit::dragRows(kit.playlists(), {0}));
    QCOMPARE(list->text(), QStringLiteral("Playlist.1"));
}

void TestAudioTables::playNow_data()
{
    QTest::addColumn<int>("row");
    // If true, playlist 1 loses kA while the menu is open, so the chosen row no longer stands for
    // the same file; nothing may then be published.
    QTest::addColumn<bool>("removedMeanwhile");
    QTest::addColumn<QStringList>("published");
    QTest::newRow("second file of playlist 1") << 1 << false << QStringList{"play.1"};
    QTest::newRow("first file") << 0 << false << QStringList{"play.1"};
    QTest::newRow("a file gone from the playlist") << 1 << true << QStringList{};
}

void TestAudioTables::playNow()
{
    QFETCH(int, row);
    QFETCH(bool, removedMeanwhile);
    QFETCH(QStringList, published);
    AudioPageKit kit(twoPlaylists());
    KeyRecorder recorder;
    // The recorder collects every key the store publishes under "play".
    kit.store->subscribe(QStringLiteral("play"), &recorder);
    SrcFiles* files = kit.files();
    const QPoint at = AudioPageKit::cellCentre(files, row);
    // The cursor is put where the context-menu event says the click was, so the two positions
    // agree.
    QCursor::setPos(files->viewport()->mapToGlobal(at));

    // The menu runs its own loop; the timer chooses "Jetzt abspielen".
    bool shown = false;
    // sendEvent() does not return until the menu closes, so this zero-time shot runs inside the
    // menu's loop. If no popup is open, shown stays false and the test fails below.
    QTimer::singleShot(0, files, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = menu != nullptr;
        if (!menu)
            return;
        if (removedMeanwhile)
            kit.store->removePlaylistFiles(1, {kA});
        QAction* play = menu->findChild<QAction*>(QStringLiteral("actPlayNow"));
        QCOMPARE(play->text(), QStringLiteral("Jetzt abspielen"));
        play->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, files->viewport()->mapToGlobal(at));
    QApplication::sendEvent(files->viewport(), &event);
    QVERIFY(shown);
    recorder.collect();
    QCOMPARE(recorder.keys(), published);
    // The published value is the row: row 1 publishes play.1 with the value 1.
    if (!published.isEmpty())
        QCOMPARE(recorder.values().constFirst().toInt(), row);
}

void TestAudioTables::noMenuOverAnEmptyArea()
{
    AudioPageKit kit(twoPlaylists());
    SrcFiles* files = kit.files();
    // This point is below every row, so there is no file for a menu to act on.
    const QPoint at = AudioPageKit::belowRows(files);
    QCursor::setPos(files->viewport()->mapToGlobal(at));
    bool shown = false;
    QTimer::singleShot(0, files, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = true;
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, files->viewport()->mapToGlobal(at));
    QApplication::sendEvent(files->viewport(), &event);
    // With no menu loop running, the shot would not run before the check without this call; it has
    // to run to prove that no popup opened.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
}

void TestAudioTables::focusInFollowsTheFocus()
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* box = new HuxSpinBox(&window);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(box);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window must be active, so that Tab moves the focus into the spin box.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::OtherFocusReason);
    QList<bool> focusedWhenTold;
    // Records hasFocus() at each focusIn signal. Exactly one entry, true, means the signal comes
    // once and only after the focus has arrived.
    connect(box, &HuxSpinBox::focusIn, box,
            [&focusedWhenTold, box] { focusedWhenTold.append(box->hasFocus()); });
    QTest::keyClick(other, Qt::Key_Tab);
    QCOMPARE(focusedWhenTold, QList<bool>{true});
}

// Adding files changes a playlist item by item, each with its notification;
// the page draws its tables once for all of them.
void TestAudioTables::largePlaylistDrawnOncePerPass()
{
    AudioPageKit kit(AudioPageKit::Keys{{"playlist.1/0", "/m/first.flac"}});
    // rowsRemoved on the playlists model is counted as one redraw of the tables. The 1000
    // single-item notifications must cause exactly one.
    QSignalSpy playlistsDrawn(kit.playlists()->model(), &QAbstractItemModel::rowsRemoved);
    QStringList items;
    for (int n = 0; n < 1000; ++n)
        items.append(QStringLiteral("/m/%1.flac").arg(n, 4, 10, QLatin1Char('0')));
    kit.store->addPlaylistFiles(1, -1, items);
    kit.deliver();
    QCOMPARE(playlistsDrawn.size(), 1);
    // 1001 rows: the first file plus the 1000 added.
    QCOMPARE(kit.files()->rowCount(), 1001);
    QVERIFY(kit.files()->item(1000, 0)->text().endsWith(QLatin1String("0999.flac")));
}

void TestAudioTables::digitBeyondTheRangeSaysWhy_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("marked");
    // Typing "30000" into a range of 10 to 22000 keeps "3000": the last digit is refused, and the
    // box says why.
    QTest::newRow("30000 Hz where 22000 is the most") << "30000" << 3000 << true;
    QTest::newRow("a value in range") << "2000" << 2000 << false;
}

// A sine frequency field as the test-signal form has it.
void TestAudioTables::digitBeyondTheRangeSaysWhy()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(bool, marked);
    HuxSpinBox box;
    box.setRange(10, 22000);
    box.setSuffix(QStringLiteral(" Hz"));
    box.setToolTip(QStringLiteral("Frequenz"));
    box.show();
    // An active window lets the simulated key presses reach the box.
    QApplication::setActiveWindow(&box);
    // Selecting everything first makes the typed digits replace the box's starting value.
    box.selectAll();
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.value(), value);
    QCOMPARE(box.toolTip(), marked ? QStringLiteral("Erlaubt: 10 bis 22000 Hz")
                                   : QStringLiteral("Frequenz"));
    QCOMPARE(box.styleSheet().contains(QLatin1String("border")), marked);
    // The next change of the text ends the mark.
    QTest::keyClick(&box, Qt::Key_Backspace);
    // Both the tooltip and the style sheet go back to what they were before the mark.
    QCOMPARE(box.toolTip(), QStringLiteral("Frequenz"));
    QCOMPARE(box.styleSheet(), QString());
}

void TestAudioTables::songInfo()
{
    // Five files, but song information is given for only four; e.ogg has none.
    AudioPageKit kit({{"playlist.1/0", "/m/a.flac"},
                      {"playlist.1/1", "/m/b.mp3"},
                      {"playlist.1/2", "/m/c.wav"},
                      {"playlist.1/3", "/m/d.ogg"},
                      {"playlist.1/4", "/m/e.ogg"}});
    // On a white base every hue is white; a grey one shows them.
    setBase(kit.files(), QColor(128, 128, 128));
    SongInfo a = song(QStringLiteral("/m/a.flac"), 4);
    a.tags = {{"Title", "Eins"}, {"Artist", "Band"}};
    SongInfo b = song(QStringLiteral("/m/b.mp3"), 0);
    const SongInfo c = song(QStringLiteral("/m/c.wav"), 3, 48000, 1);
    // Six channels is neither mono nor stereo, and d has no tags, so its tooltip is empty.
    const SongInfo d = song(QStringLiteral("/m/d.ogg"), 3, 32000, 6);
    kit.store->setSongInfo({a, b, c, d});
    kit.deliver();

    QTableWidget* files = kit.files();
    QCOMPARE(files->item(0, 0)->toolTip(),
             QStringLiteral("44.1 kHz Stereo\nArtist: Band\nTitle: Eins"));
    QCOMPARE(files->item(1, 0)->toolTip(),
             QStringLiteral("dieser Song kann nicht dekodiert werden!"));
    QCOMPARE(files->item(2, 0)->toolTip(), QStringLiteral("48 kHz Mono"));
    // Neither mono nor stereo and no tags: nothing to tell.
    QCOMPARE(files->item(3, 0)->toolTip(), QString());
    QCOMPARE(files->item(4, 0)->toolTip(), QString());
    // A file without song information gets no background brush at all.
    QCOMPARE(files->item(4, 0)->background().style(), Qt::NoBrush);

    // Rows 0 and 2 share one colour and row 3 is lighter, so the shade alternates with the row.
    // Decodable songs have hue 120 and the broken one hue 0.
    const QColor even = files->item(0, 0)->background().color();
    const QColor broken = files->item(1, 0)->background().color();
    const QColor alsoEven = files->item(2, 0)->background().color();
    const QColor odd = files->item(3, 0)->background().color();
    QCOMPARE(files->item(0, 0)->background().style(), Qt::SolidPattern);
    QCOMPARE(even.hslHue(), 120);
    QCOMPARE(odd.hslHue(), 120);
    QCOMPARE(alsoEven, even);
    QVERIFY(even.lightness() < odd.lightness());
    QCOMPARE(broken.hslHue(), 0);

    // The shown rows follow a changed song.
    b.kind = 2;
    b.sampleRate = 32000;
    b.channels = 2;
    kit.store->setSongInfo({b});
    kit.deliver();
    QCOMPARE(files->item(1, 0)->toolTip(), QStringLiteral("32 kHz Stereo"));
    QCOMPARE(files->item(1, 0)->background().color().rgba(), odd.rgba());
}

void TestAudioTables::songColoursOnWhite()
{
    AudioPageKit kit({{"playlist.1/0", "/m/a.flac"},
                      {"playlist.1/1", "/m/b.flac"},
                      {"playlist.1/2", "/m/c.flac"}});
    setBase(kit.files(), Qt::white);
    const SongInfo a = song(QStringLiteral("/m/a.flac"), 4);
    const SongInfo b = song(QStringLiteral("/m/b.flac"), 4);
    // Kind -1, like kind 0 in songInfo, is shown as a song that cannot be decoded.
    const SongInfo c = song(QStringLiteral("/m/c.flac"), -1);
    kit.store->setSongInfo({a, b, c});
    kit.deliver();
    const auto shade = [&kit](int row) {
        return kit.files()->item(row, 0)->background().color().rgba();
    };
    QCOMPARE(shade(0), QColor(187, 187, 187).rgba()); // white darker by 136 %
    // On a white base only the even row is darkened; the odd row and the broken song both keep
    // plain white.
    QCOMPARE(shade(1), QColor(Qt::white).rgba());
    QCOMPARE(shade(2), QColor(Qt::white).rgba());
    QCOMPARE(kit.files()->item(2, 0)->toolTip(),
             QStringLiteral("dieser Song kann nicht dekodiert werden!"));
}

// QTEST_MAIN creates the QApplication that the widgets, popups and focus handling need.
QTEST_MAIN(TestAudioTables)
#include "tst_audiotables.moc"
