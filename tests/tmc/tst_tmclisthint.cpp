// The TMC page started where no reference lists lie: it says which lists it
// wants and in which folder, instead of showing bare codes without a word.
#include "country/ECCSearch.h"
#include "tmc/page/TMCEventSearch.h"
#include "tmc/page/TMCListLoader.h"
#include "tmc/page/TMCPlaceSearch.h"
#include "tmc/page/TMCTable.h"
#include "tmc/page/TabTMC.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSampleLists = QStringLiteral(TEST_DATA_DIR "/lists");

} // namespace

class TestTMCListHint : public QObject
{
    Q_OBJECT

private slots:
    void missingIn_data();
    void missingIn();
    void pageNamesTheMissingLists();
    void searchWindowsOpenOverThePage_data();
    void searchWindowsOpenOverThePage();
};

void TestTMCListHint::missingIn_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("missing");
    const QStringList all{"ECL401.csv", "forecast.csv", "suppinfo.csv", "LCL*.csv"};
    QTest::newRow("empty folder") << QStringList() << all;
    QTest::newRow("every list") << QStringList{"ECL401.csv", "forecast.csv", "suppinfo.csv",
                                               "LCL1.csv"}
                                << QStringList();
    QTest::newRow("events without locations")
        << QStringList{"ECL401.csv", "forecast.csv", "suppinfo.csv"} << QStringList{"LCL*.csv"};
    QTest::newRow("locations only")
        << QStringList{"LCL0.csv"} << QStringList{"ECL401.csv", "forecast.csv", "suppinfo.csv"};
}

void TestTMCListHint::missingIn()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : present)
        QVERIFY(QFile::copy(kSampleLists + QLatin1Char('/') + name, dir.filePath(name)));
    QCOMPARE(TMCListLoader::missingIn(dir.path()), missing);
}

// The lists are read once per process, from the folder current when the
// first page is made: here an empty one.
void TestTMCListHint::pageNamesTheMissingLists()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    TabTMC page;
    QDir::setCurrent(previous);

    const QString folder = QDir::toNativeSeparators(QDir(work.path()).filePath("lists"));
    QCOMPARE(TMCListLoader::folder(), QDir::cleanPath(QDir(work.path()).filePath("lists")));
    auto* hint = page.findChild<QLabel*>(QStringLiteral("listsHint"));
    QVERIFY(hint);
    QVERIFY(hint->isVisibleTo(&page));
    QVERIFY2(hint->text().contains(folder), qPrintable(hint->text()));
    for (const char* name : {"ECL401.csv", "forecast.csv", "suppinfo.csv", "LCL*.csv"})
        QVERIFY2(hint->text().contains(QLatin1String(name)), qPrintable(hint->text()));
}

void TestTMCListHint::searchWindowsOpenOverThePage_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("events") << "Bevents";
    QTest::newRow("locations") << "Bplaces";
    QTest::newRow("country") << "BECC";
}

// Each search window opens over the widget it serves, not in the screen's
// corner, and closes on Escape typed into its search field. Without its list
// each TMC search says so; the location search does not name its columns by
// numbers then.
void TestTMCListHint::searchWindowsOpenOverThePage()
{
    QFETCH(QString, button);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    TabTMC page;
    QDir::setCurrent(previous);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    page.resize(800, 600);
    page.move(screen.center() - QPoint(400, 300));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* clicked = page.findChild<QAbstractButton*>(button);
    QVERIFY(clicked);
    // Without lists the page's search buttons are off; the table still
    // opens its windows.
    if (clicked->isEnabled())
        QTest::mouseClick(clicked, Qt::LeftButton);
    else if (button == QLatin1String("Bevents"))
        page.findChild<TMCTable*>()->findEvent();
    else
        page.findChild<TMCTable*>()->findPlace();
    QWidget* search = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &page && top->isVisible() && qobject_cast<SearchWindow*>(top))
            search = top;
    }
    QVERIFY(search);
    QVERIFY(QTest::qWaitForWindowExposed(search));
    QWidget* anchor = button == QLatin1String("BECC") ? static_cast<QWidget*>(&page)
                                                      : page.findChild<TMCTable*>();
    const QRect over(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QVERIFY2(search->geometry().intersects(over),
             qPrintable(QStringLiteral("window at %1,%2 is not over %3,%4 %5x%6")
                            .arg(search->x())
                            .arg(search->y())
                            .arg(over.x())
                            .arg(over.y())
                            .arg(over.width())
                            .arg(over.height())));
    if (auto* places = qobject_cast<TMCPlaceSearch*>(search)) {
        auto* list = places->findChild<QTableView*>(QStringLiteral("list"));
        QVERIFY(!list->horizontalHeader()->isVisible());
    }
    // Either search window says that its list is missing.
    if (button != QLatin1String("BECC"))
        QVERIFY(search->findChild<QLabel*>(QStringLiteral("noList"))->isVisible());
    auto* text = search->findChild<QLineEdit*>(QStringLiteral("text"));
    QVERIFY(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!search->isVisible());
}

QTEST_MAIN(TestTMCListHint)
#include "tst_tmclisthint.moc"
