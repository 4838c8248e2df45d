// Texts of the window at the size an operator's screen gives it, in German
// and in English: every text of the channel strips, the columns of the
// connection dialog, the event list and the TMC message list show their
// whole text; so do the port choice and the fields of the board
// configuration dialog, and the status bar's board numbers and control
// server state.
#include "WindowKit.h"

#include "SettledLayout.h"

#include "board/BoardIP.h"
#include "board/BoardInfo.h"
#include "board/FMDiscover.h"
#include "channels/Spectrum.h"
#include "connect/FMCalib.h"
#include "connect/FMConnect.h"
#include "main/Startup.h"
#include "settings/RunTimeKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTranslator>

#include <map>
#include <memory>

namespace {

constexpr QSize kScreenshotSize(1600, 1000);

// A label's text fits when its advance leaves room for the indent.
QString cutLabel(const QLabel* label)
{
    const int room = label->contentsRect().width() - std::max(0, label->indent());
    if (label->fontMetrics().horizontalAdvance(label->text()) <= room)
        return QString();
    return QStringLiteral("%1 \"%2\" needs %3 of %4 pixels")
        .arg(label->parentWidget()->objectName() + QLatin1Char('/') + label->objectName(),
             label->text())
        .arg(label->fontMetrics().horizontalAdvance(label->text()))
        .arg(room);
}

// Every column as wide as its heading and its widest cell.
QStringList cutColumns(QTableView* table)
{
    QStringList cut;
    QHeaderView* header = table->horizontalHeader();
    auto* view = static_cast<QAbstractItemView*>(table);
    for (int column = 0; column < header->count(); ++column) {
        const int needed =
            std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        if (header->sectionSize(column) < needed)
            cut.append(QStringLiteral("%1 column \"%2\" is %3 of %4 pixels")
                           .arg(table->objectName(),
                                table->model()->headerData(column, Qt::Horizontal).toString())
                           .arg(header->sectionSize(column))
                           .arg(needed));
    }
    return cut;
}

// The view shows all its columns side by side.
QStringList cutViewport(QTableView* table)
{
    const int columns = table->horizontalHeader()->length();
    if (table->viewport()->width() >= columns)
        return {};
    return {QStringLiteral("%1 shows %2 of %3 pixels of its columns")
                .arg(table->objectName())
                .arg(table->viewport()->width())
                .arg(columns)};
}

// One board per position, found at port 1234 of consecutive addresses
// from first, as on one network.
QList<BoardIP> boardsFrom(quint32 first)
{
    QList<BoardIP> boards;
    for (int n = 0; n < FMManager::kBoards; ++n) {
        BoardIP board;
        board.ipv4 = first + quint32(n);
        board.port = 1234;
        board.mac[5] = quint8(10 + n);
        boards.append(board);
    }
    return boards;
}

// Every entry of a choice fits the field that shows the chosen one, and
// the open list is as wide as its widest entry.
QStringList cutChoices(QComboBox* choice)
{
    QStringList cut;
    QStyleOptionComboBox option;
    option.initFrom(choice);
    option.editable = choice->isEditable();
    const int field =
        choice->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choice)
            .width();
    for (int i = 0; i < choice->count(); ++i) {
        const int needed = choice->fontMetrics().horizontalAdvance(choice->itemText(i));
        if (needed > field)
            cut.append(QStringLiteral("%1 entry \"%2\" needs %3 of %4 pixels")
                           .arg(choice->objectName(), choice->itemText(i))
                           .arg(needed)
                           .arg(field));
    }
    return cut;
}

// Room a line edit leaves its text: the style's contents rectangle less
// the margins the edit keeps on either side.
constexpr int kLineEditSideMargin = 2;

// A spin box's edit is known by the spin box's name.
QString shownName(const QLineEdit* edit)
{
    if (qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
        return edit->parentWidget()->objectName();
    return edit->objectName();
}

QStringList cutEdits(QWidget* dialog)
{
    QStringList cut;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (!edit->isVisible())
            continue;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
        const QMargins margins = edit->textMargins();
        const int room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
            margins.left() - margins.right() - 2 * kLineEditSideMargin;
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
        if (needed > room)
            cut.append(QStringLiteral("%1 \"%2\" needs %3 of %4 pixels")
                           .arg(shownName(edit), edit->text())
                           .arg(needed)
                           .arg(room));
    }
    return cut;
}

// A button's or group's text without its mnemonic marker.
QString shownText(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

QStringList cutDialogTexts(QWidget* dialog)
{
    QStringList cut;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        const int needed = label->sizeHint().width();
        if (label->isVisible() && label->width() < needed)
            cut.append(QStringLiteral("label \"%1\" is %2 of %3 pixels")
                           .arg(label->text())
                           .arg(label->width())
                           .arg(needed));
    }
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->width() < button->sizeHint().width())
            cut.append(QStringLiteral("button \"%1\" is %2 of %3 pixels")
                           .arg(shownText(button->text()))
                           .arg(button->width())
                           .arg(button->sizeHint().width()));
    }
    for (const QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
        const int needed = group->fontMetrics().horizontalAdvance(shownText(group->title()));
        if (group->contentsRect().width() < needed)
            cut.append(QStringLiteral("group \"%1\" is %2 of %3 pixels")
                           .arg(shownText(group->title()))
                           .arg(group->contentsRect().width())
                           .arg(needed));
    }
    return cut;
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void stripPlaceholders_data();
    void stripPlaceholders();
    void stripTexts_data();
    void stripTexts();
    void everyStripReachable_data();
    void everyStripReachable();
    void statusTexts_data();
    void statusTexts();
    void connectionColumns_data();
    void connectionColumns();
    void connectionColumnsTakeTypedAddress_data();
    void connectionColumnsTakeTypedAddress();
    void connectionRows_data();
    void connectionRows();
    void listHeadings_data();
    void listHeadings();
    void portChoice_data();
    void portChoice();
    void bandAndDate_data();
    void bandAndDate();

private:
    void languages();
    FMManager* openWindow();

    QTranslator* translator = nullptr;
    // One window of four boards per language, kept from the case that
    // opened it for the cases after it.
    std::map<QString, std::unique_ptr<WindowKit>> kits;
    WindowKit* kit = nullptr; // the current case's
    int newProjects = 0;
};

void TestTextFit::init()
{
    ModalQuestions::setUnattended(true);
    translator = nullptr;
}

void TestTextFit::cleanup()
{
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestTextFit::cleanupTestCase()
{
    kits.clear();
}

void TestTextFit::languages()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("German") << "de";
    QTest::newRow("English") << "en";
}

// The window of four boards in the row's language, at screenshot size, on
// the channel page, with a new project and its layout settled. A window
// serves every case of its language: opening one is most of a case's time
// under the sanitizers, and a new project takes back what a case before
// changed in it.
FMManager* TestTextFit::openWindow()
{
    QFETCH(QString, lang);
    std::unique_ptr<WindowKit>& kept = kits[lang];
    const bool opened = kept != nullptr;
    if (!opened)
        kept = std::make_unique<WindowKit>();
    kit = kept.get();
    if (!opened) {
        kit->ini->setValue(QStringLiteral("Board/lang"), lang);
        kit->ini->setValue(QStringLiteral("Board/mods"), 4);
    }
    // Texts the window makes later speak the language installed then.
    translator = Startup::installLanguage(
        *kit->ini, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    if (!opened) {
        kit->open();
    } else {
        ModalQuestions::setNextAnswer(QMessageBox::Discard);
        ModalQuestions::setNextFileName(kit->path(QStringLiteral("new%1.fm").arg(++newProjects)));
        kit->trigger(QStringLiteral("actNew"));
        ModalQuestions::clear();
        kit->trigger(QStringLiteral("page0"));
        kit->settlePages();
    }
    FMManager* window = kit->window;
    window->resize(kScreenshotSize);
    if (!QTest::qWaitFor([window] { return window->size() == kScreenshotSize; },
                         WindowKit::kWaitMs))
        qWarning("the window stays at %dx%d", window->width(), window->height());
    if (!SettledLayout::wait(WindowKit::kWaitMs))
        qWarning("the window's layout does not settle");
    return window;
}

void TestTextFit::stripPlaceholders_data()
{
    languages();
}

// The working copy of a new installation: no strip has a source yet.
void TestTextFit::stripPlaceholders()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    QStringList cut;
    int checked = 0;
    for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
        auto* strip = window->findChild<QWidget*>(QStringLiteral("channel%1").arg(channel));
        QVERIFY(strip);
        if (!strip->isVisible())
            continue;
        for (const char* field : {"rds", "audio"}) {
            auto* label = strip->findChild<QLabel*>(QLatin1String(field));
            QVERIFY(label->text().startsWith(QLatin1Char('<')));
            ++checked;
            const QString why = cutLabel(label);
            if (!why.isEmpty())
                cut.append(why);
        }
    }
    QVERIFY(checked >= 2 * 24);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 4).join(QLatin1Char('\n'))));
}

void TestTextFit::stripTexts_data()
{
    languages();
}

// Every text of its own that a strip can show, at its widest: the highest
// frequency, the lowest gain, full volume, the placeholders of a strip
// without sources, and the mark of RDS fed by a remote client.
void TestTextFit::stripTexts()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    const QSharedPointer<FMSettings> store = window->project();
    for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
        store->set(QStringLiteral("channel.%1.freq").arg(channel), 107.95);
        store->set(QStringLiteral("channel.%1.gain").arg(channel), -60);
        store->set(QStringLiteral("channel.%1.volm").arg(channel), 100);
    }
    for (int channel = 1; channel <= FMSettings::kChannelCount; channel += 2)
        store->publish(RunTimeKeys::remoteRds(channel), QStringLiteral("192.168.200.250"));
    kit->settlePages();
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    QStringList cut;
    QStringList shown;
    for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
        auto* strip = window->findChild<QWidget*>(QStringLiteral("channel%1").arg(channel));
        QVERIFY(strip);
        if (!strip->isVisible())
            continue;
        for (const char* field : {"freq", "gain", "volm", "rds", "audio"}) {
            auto* label = strip->findChild<QLabel*>(QLatin1String(field));
            QVERIFY(label);
            if (!shown.contains(label->text()))
                shown.append(label->text());
            const QString why = cutLabel(label);
            if (!why.isEmpty())
                cut.append(why);
        }
    }
    const bool english = QTest::currentDataTag() == QLatin1String("English");
    for (const char* text : {"107.95 MHz", "-60", "100%"})
        QVERIFY2(shown.contains(QLatin1String(text)), qPrintable(shown.join(QLatin1String(", "))));
    QVERIFY2(shown.contains(english ? QStringLiteral("Remote RDS") : QStringLiteral("Fernzugriff")),
             qPrintable(shown.join(QLatin1String(", "))));
    QVERIFY2(shown.contains(english ? QStringLiteral("<no RDS>") : QStringLiteral("<kein RDS>")),
             qPrintable(shown.join(QLatin1String(", "))));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 4).join(QLatin1Char('\n'))));
}

void TestTextFit::everyStripReachable_data()
{
    languages();
}

// Four boards' strips at screenshot size: each one can be brought wholly
// into view on the channel page.
void TestTextFit::everyStripReachable()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    auto* page = window->findChild<QScrollArea*>(QStringLiteral("tabFM"));
    QVERIFY(page && page->isVisible());
    QStringList unreachable;
    for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
        auto* strip = window->findChild<QWidget*>(QStringLiteral("channel%1").arg(channel));
        QVERIFY(strip && strip->isVisible());
        page->ensureWidgetVisible(strip, 0, 0);
        QCoreApplication::processEvents();
        const QRect onPage(strip->mapTo(page->viewport(), QPoint(0, 0)), strip->size());
        if (!page->viewport()->rect().contains(onPage))
            unreachable.append(QStringLiteral("channel %1 at %2,%3 %4x%5")
                                   .arg(channel)
                                   .arg(onPage.x())
                                   .arg(onPage.y())
                                   .arg(onPage.width())
                                   .arg(onPage.height()));
    }
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.mid(0, 4).join(QLatin1Char('\n'))));
}

void TestTextFit::statusTexts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<uint>("port");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<uint>("error");
    for (const auto& [tag, lang] : {std::pair{"German", "de"}, std::pair{"English", "en"}}) {
        const QString prefix = QLatin1String(tag) + QLatin1Char(' ');
        QTest::newRow(qPrintable(prefix + QLatin1String("port refused")))
            << lang << 65535u << QStringLiteral("Address in use") << 8u;
        QTest::newRow(qPrintable(prefix + QLatin1String("waiting on a port")))
            << lang << 65535u << QString() << 0u;
        QTest::newRow(qPrintable(prefix + QLatin1String("IPv4 client")))
            << lang << 65535u << QStringLiteral("255.255.255.254") << 0u;
        QTest::newRow(qPrintable(prefix + QLatin1String("IPv6 client")))
            << lang << 65535u << QStringLiteral("fd00:ffff:ffff:ffff:ffff:ffff:ffff:ffff") << 0u;
    }
}

// The status bar at its widest: four boards with five-digit box numbers
// and each state of the control server, the longest client address among
// them.
void TestTextFit::statusTexts()
{
    QFETCH(uint, port);
    QFETCH(QString, peer);
    QFETCH(uint, error);
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    for (int position = 0; position < 4; ++position) {
        BoardInfo info;
        info.tag = BoardInfo::kTagQRV4;
        info.number = 65535;
        window->boardInfo(info, position);
    }
    window->onRemote(port, peer, error);
    auto* remote = window->findChild<QLabel*>(QStringLiteral("remoteLabel"));
    QVERIFY(remote && remote->isVisible());
    QList<QLabel*> labels{remote};
    for (int position = 0; position < 4; ++position) {
        auto* label = window->findChild<QLabel*>(QStringLiteral("boardLabel%1").arg(position));
        QVERIFY(label && label->isVisible());
        labels.append(label);
    }
    const auto cutNow = [&labels] {
        QStringList cut;
        for (const QLabel* label : labels) {
            const QString why = cutLabel(label);
            if (!why.isEmpty())
                cut.append(why);
        }
        return cut;
    };
    QStringList shown;
    for (const QLabel* label : labels)
        shown.append(label->text());
    QVERIFY2(shown.contains(QStringLiteral("#65535")), qPrintable(shown.join(QLatin1String(", "))));
    QVERIFY2(!remote->text().isEmpty(), "the control server's state shows no text");
    // A new text asks the status bar for a new layout, which it makes in
    // later event rounds: a field is cut only when it is cut once the layout
    // has settled.
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    QVERIFY2(cutNow().isEmpty(), qPrintable(cutNow().join(QLatin1Char('\n'))));
}

void TestTextFit::connectionColumns_data()
{
    languages();
}

// Four boards whose addresses differ only at the end, as on one network.
void TestTextFit::connectionColumns()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    FMConnect dialog(FMManager::kBoards, boardsFrom(0xC0A8C8FA) /* 192.168.200.250 .. */, window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, WindowKit::kWaitMs));
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    QStringList cut;
    for (const char* name : {"m1", "m2", "m3", "m4"}) {
        auto* table = dialog.findChild<QTableView*>(QLatin1String(name));
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->data(table->model()->index(0, 1)).toString(),
                 QStringLiteral("192.168.200.250"));
        cut.append(cutColumns(table));
        cut.append(cutViewport(table));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextFit::connectionColumnsTakeTypedAddress_data()
{
    languages();
}

// The lists open with short addresses; the operator types a long one into
// the board chosen for the first position, where it shows in bold: every
// list shows it whole.
void TestTextFit::connectionColumnsTakeTypedAddress()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    FMConnect dialog(FMManager::kBoards, boardsFrom(0x0A000001) /* 10.0.0.1 .. */, window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, WindowKit::kWaitMs));
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    const QString typed = QStringLiteral("192.168.100.200");
    auto* first = dialog.findChild<QTableView*>(QStringLiteral("m1"));
    const QModelIndex address = first->model()->index(0, 1);
    first->setCurrentIndex(address);
    first->edit(address);
    auto* editor = first->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    QStringList cut;
    for (const char* name : {"m1", "m2", "m3", "m4"}) {
        auto* table = dialog.findChild<QTableView*>(QLatin1String(name));
        QCOMPARE(table->model()->data(table->model()->index(0, 1)).toString(), typed);
        cut.append(cutColumns(table));
        cut.append(cutViewport(table));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextFit::connectionRows_data()
{
    languages();
}

// On first open every position lists every board without a scroll bar.
void TestTextFit::connectionRows()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    FMConnect dialog(FMManager::kBoards, boardsFrom(0xC0A8C8FA), window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, WindowKit::kWaitMs));
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    QStringList cut;
    for (const char* name : {"m1", "m2", "m3", "m4"}) {
        auto* table = dialog.findChild<QTableView*>(QLatin1String(name));
        const int rows = table->model()->rowCount();
        QCOMPARE(rows, FMManager::kBoards);
        const int needed = table->rowViewportPosition(rows - 1) + table->rowHeight(rows - 1);
        if (table->viewport()->height() < needed || table->verticalScrollBar()->isVisible())
            cut.append(QStringLiteral("%1 shows %2 of %3 pixels of its rows")
                           .arg(QLatin1String(name))
                           .arg(table->viewport()->height())
                           .arg(needed));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextFit::listHeadings_data()
{
    languages();
}

// The event list of the event player and the TMC page's message list.
void TestTextFit::listHeadings()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    QStringList cut;
    auto* events = window->findChild<QWidget*>(QStringLiteral("dynEdit"))
                       ->findChild<QTableView*>(QStringLiteral("list"));
    QVERIFY(events);
    const int time = std::max(events->horizontalHeader()->sectionSizeHint(0),
                              static_cast<QAbstractItemView*>(events)->sizeHintForColumn(0));
    if (events->columnWidth(0) < time)
        cut.append(QStringLiteral("event list time column is %1 of %2 pixels")
                       .arg(events->columnWidth(0))
                       .arg(time));
    QMetaObject::invokeMethod(window, "onTMC");
    auto* messages = window->findChild<QTableView*>(QStringLiteral("messages"));
    QVERIFY(messages);
    QTRY_VERIFY_WITH_TIMEOUT(messages->isVisible(), WindowKit::kWaitMs);
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    cut.append(cutColumns(messages));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextFit::portChoice_data()
{
    languages();
}

// The board configuration dialog with ports as the system lists them: some
// with the driver's description, some with none.
void TestTextFit::portChoice()
{
    QFETCH(QString, lang);
    // No window: the windows kept for the other cases keep their seams.
    QTemporaryDir home;
    QSettings ini(home.filePath(QStringLiteral("q.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Board/lang"), lang);
    translator =
        Startup::installLanguage(ini, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    auto* discover = new FMDiscover(0, 9);
    discover->setBroadcastAddresses({});
    FMCalib dialog(nullptr, discover);
    auto* com = dialog.findChild<QComboBox*>(QStringLiteral("com"));
    QVERIFY(com);
    const QList<std::pair<QString, QString>> ports{
        {QStringLiteral("ttyS0"), QString()},
        {QStringLiteral("ttyS31"), QString()},
        {QStringLiteral("ttyUSB0"), QStringLiteral("CP2102 USB to UART Bridge Controller")},
        {QStringLiteral("ttyACM0"), QStringLiteral("USB Serial Device")}};
    {
        // Listed as the dialog lists them, without choosing any of them.
        const QSignalBlocker quiet(com);
        for (const auto& [name, description] : ports)
            com->addItem(FMCalib::portText(name, description), name);
    }
    // The widest values a read of a board can show.
    auto* mac = dialog.findChild<QComboBox*>(QStringLiteral("mac"));
    {
        const QSignalBlocker quiet(mac);
        mac->addItem(QStringLiteral("00:1A:2B:3C:4D:5E"));
    }
    dialog.findChild<QLineEdit*>(QStringLiteral("host"))
        ->setText(QStringLiteral("192.168.200.250"));
    dialog.findChild<QSpinBox*>(QStringLiteral("pll1"))->setValue(-65915);
    dialog.findChild<QSpinBox*>(QStringLiteral("pll2"))->setValue(-65915);
    dialog.findChild<QSpinBox*>(QStringLiteral("port"))->setValue(65535);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, WindowKit::kWaitMs));
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    QStringList cut = cutChoices(com);
    cut.append(cutChoices(mac));
    cut.append(cutEdits(&dialog));
    cut.append(cutDialogTexts(&dialog));
    com->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(com->view()->isVisible(), WindowKit::kWaitMs);
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    const int widest = com->view()->sizeHintForColumn(0);
    if (com->view()->viewport()->width() < widest)
        cut.append(QStringLiteral("open port list is %1 of %2 pixels")
                       .arg(com->view()->viewport()->width())
                       .arg(widest));
    com->hidePopup();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextFit::bandAndDate_data()
{
    languages();
}

// The band display of the window under Japan with an attenuation, and the
// clock's date box of the RDS page showing today's word and a wide date.
void TestTextFit::bandAndDate()
{
    FMManager* window = openWindow();
    QCOMPARE(window->size(), kScreenshotSize);
    QStringList cut;
    auto* spectrum = window->findChild<Spectrum*>(QStringLiteral("spectrum"));
    QVERIFY(spectrum && spectrum->isVisible());
    spectrum->setBand(1, -5);
    const QList<Spectrum::Label> labels = spectrum->labels();
    const QRect inside(1, 1, spectrum->width() - 3, spectrum->height() - 3);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const Spectrum::Label& label = labels.at(i);
        const QFontMetrics metrics(label.font);
        if (!inside.contains(label.box) ||
            label.box.width() < metrics.horizontalAdvance(label.text))
            cut.append(QStringLiteral("band label \"%1\" is cut").arg(label.text));
        for (qsizetype j = i + 1; j < labels.size(); ++j) {
            if (label.box.intersects(labels.at(j).box))
                cut.append(QStringLiteral("band label \"%1\" lies over \"%2\"")
                               .arg(label.text, labels.at(j).text));
        }
    }
    QMetaObject::invokeMethod(window, "onRDS");
    auto* date = window->findChild<QDateEdit*>(QStringLiteral("date"));
    QVERIFY(date);
    QTRY_VERIFY_WITH_TIMEOUT(date->isVisible(), WindowKit::kWaitMs);
    QVERIFY(SettledLayout::wait(WindowKit::kWaitMs));
    date->setDate(date->minimumDate());
    QCOMPARE(date->text(), date->specialValueText());
    cut.append(cutEdits(date));
    // A day and a month of two digits, or the widest month name.
    date->setDate(QDate(2088, 12, 28));
    cut.append(cutEdits(date));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
