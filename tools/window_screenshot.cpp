// window_screenshot <picture.png> [project.fm] [seconds]: the picture of the
// program window that the README shows. Runs the real window offscreen at
// 1600 x 1000 on a temporary home, against four emulated boards on
// 127.0.0.1-127.0.0.4, with the project (examples/11-2.fm by default) as its
// working copy, switches the carriers on once the boards are online, lets
// the channels play for some seconds (3 by default) and saves what the
// window shows. Audio paths in the project are read relative to the source
// tree, as the examples name them.
#include "BoardEmulator.h"
#include "main/FMManager.h"
#include "main/Startup.h"
#include "settings/CheckedIni.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBoards = 4;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kDefaultSeconds = 3;
constexpr int kOnlineWaitMs = 20000;

void runFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The carrier switch is open to the user once a board is online; the
// others follow within the half second after it.
bool waitForBoards(const QAction& onAir)
{
    QDeadlineTimer deadline(kOnlineWaitMs);
    while (!onAir.isEnabled() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    runFor(500);
    return onAir.isEnabled();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORVIN_NO_REALTIME", "1");
    qputenv("QUORVIN_LOCAL_LOOKUP", "1");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_screenshot <picture.png> [project.fm] [seconds]\n");
        return 2;
    }
    const QString picture = QFileInfo(args.at(1)).absoluteFilePath();
    const QString project =
        QFileInfo(args.size() > 2 ? args.at(2) : QStringLiteral(SOURCE_ROOT "/examples/11-2.fm"))
            .absoluteFilePath();
    const int seconds = args.size() > 3 ? args.at(3).toInt() : kDefaultSeconds;
    QDir::setCurrent(QStringLiteral(SOURCE_ROOT));

    std::vector<std::unique_ptr<BoardEmulator>> boards;
    const QString folder = home.filePath(QStringLiteral(".quorvin"));
    QDir().mkpath(folder);
    if (!QFile::copy(project, folder + QStringLiteral("/Quorvin.fm"))) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(project));
        return 1;
    }
    auto* ini = new CheckedIni(folder + QStringLiteral("/Quorvin.ini"));
    // A chosen language and a known release: no question at start.
    ini->setValue(QStringLiteral("Board/lang"), QStringLiteral("de"));
    ini->setValue(QStringLiteral("Board/soft"), FMManager::versionText());
    ini->setValue(QStringLiteral("Board/mods"), kBoards);
    for (int b = 0; b < kBoards; ++b) {
        auto board = std::make_unique<BoardEmulator>();
        board->setLogPcm(false);
        const QHostAddress address(
            quint32(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + b));
        if (!board->start(address, 0)) {
            std::fprintf(stderr, "cannot bind %s\n", qPrintable(address.toString()));
            return 1;
        }
        ini->setValue(QStringLiteral("Board/%1").arg(b),
                      QStringLiteral("0 %1 %2").arg(address.toIPv4Address()).arg(board->port()));
        boards.push_back(std::move(board));
    }
    // Ports nobody else uses, so a program already running is no obstacle.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    ini->setValue(QStringLiteral("Remote/portControl"), probe.serverPort());
    probe.close();
    ini->setValue(QStringLiteral("Remote/portRDSData"), 0);
    ini->sync();
    Startup::installLanguage(*ini, app);
    Startup::setNumberLocale();

    auto* window = new FMManager(ini);
    window->resize(kWidth, kHeight);
    window->show();
    auto* onAir = window->findChild<QAction*>(QStringLiteral("actOnAir"));
    if (!onAir || !waitForBoards(*onAir)) {
        std::fprintf(stderr, "the boards did not come online\n");
        return 1;
    }
    // Idempotent, unlike the menu entry, which toggles what the boards report.
    window->setAllOnAir(true);
    runFor(seconds * 1000);
    const bool saved = window->grab().save(picture, "PNG");
    if (!saved)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
    delete window;
    delete ini;
    return saved ? 0 : 1;
}
