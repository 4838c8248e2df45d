// Loaded into the real program (LD_PRELOAD) by bench_window air -A: once the
// window shows its project, it opens the audio page on the playlist of audio
// source 1, as an operator who watches what a channel plays, so that the page
// colours the playlist's songs from the song table while the boards stream.
// The program itself is not changed for it: the window's own slot
// showAudio(int) is called by name, as a channel strip's button calls it.
// Where QUORVIN_BENCH_AUDIO_PAGE names a file, the number of files the page
// shows is written there once it shows them.
#include <QApplication>
#include <QFile>
#include <QMetaObject>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kAudioSource = 1;
constexpr int kRetryMs = 500;

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("FMManager") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The files of the playlist on the audio page ("files" in its form).
int filesShown(QWidget* window)
{
    const auto* files = window->findChild<QTableWidget*>(QStringLiteral("files"));
    return files && files->isVisible() ? files->rowCount() : 0;
}

void report(int files)
{
    const QString path = qEnvironmentVariable("QUORVIN_BENCH_AUDIO_PAGE");
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(files) + '\n');
}

// Tried every kRetryMs until the project is open and its playlist shown: the
// window fills its pages only after it has read the project.
bool openAudioPage()
{
    QWidget* window = mainWindow();
    if (!window)
        return false;
    QMetaObject::invokeMethod(window, "showAudio", Q_ARG(int, kAudioSource));
    const int files = filesShown(window);
    if (files > 0)
        report(files);
    return files > 0;
}

void startTrying()
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(kRetryMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (openAudioPage())
            timer->deleteLater();
    });
    timer->start();
}

void atStart()
{
    // Timers wait for the program's event loop: the application is still
    // being made here.
    QMetaObject::invokeMethod(qApp, startTrying, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(atStart)
