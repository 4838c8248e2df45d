#pragma once

#include <QObject>
#include <QPointer>
#include <QWeakPointer>

#include <atomic>
#include <csignal>
#include <thread>

class QSocketNotifier;
class FMBoard;
class QWidget;
class Settings;

// SIGINT, SIGTERM and SIGHUP close the window as the user would, without any
// question: a service manager, a logout or a closed terminal must not leave
// carriers on. A question open at that moment is answered as Cancel, so the
// operation that asked stops; the window closes once it has. The handler
// only writes a byte into two pipes; the rest runs in the event loop and,
// apart from it, in a watch thread of its own.
//
// The watch thread does not depend on the window's thread, which may be
// stuck in a file that never answers: it alone takes the signals (the
// thread that builds the object and the threads it starts afterwards block
// them, so a signal must be sent to the process, as kill does, not to one
// of its threads), it ends every thread handed to
// endAtSignal() at once (a board thread switches its carrier off and
// unlocks the board as it ends) and, when the window's thread then answers
// nothing for kStuckMs, ends the process, once it has written the changes
// of the open project to its working copy (for at most kLastWriteMs).
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    // How long the window's thread may leave the watch thread's calls
    // unanswered after a signal before the process ends without it.
    static constexpr int kStuckMs = 10000;
    // The longest wait for the threads handed over to end.
    static constexpr int kThreadEndMs = 5000;
    // The longest wait for the open project's last write before the
    // process ends without its window.
    static constexpr int kLastWriteMs = 3000;

    // Installed before the window exists, a signal that arrives while it is
    // built is acted on once the event loop runs.
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    void setWindow(QWidget* closing) { window = closing; }
    // The event loop has ended; what follows it (the window's destructor,
    // the ini) is no longer watched.
    void leftEventLoop() { loopLeft = true; }

    // A board that a signal stops from the watch thread, and that must be
    // taken back (from any thread) before it is deleted. One handed over
    // after the watch thread has ended the others is stopped at once: a
    // board started while the window is still being built after a signal
    // must never go on air.
    static void endAtSignal(FMBoard* board);
    static void forget(FMBoard* board);
    // The store whose changes are written before a signal ends the process
    // without the window (the one of the open project; any thread).
    static void writeAtSignal(const QWeakPointer<Settings>& store);

private:
    void onSignal();
    void closeWhenNoQuestionIsOpen();
    void watch();
    void endThreads();
    static void writeLastChanges();
    bool windowThreadAnswers(int signalNumber);

    QPointer<QWidget> window;
    QSocketNotifier* notifier = nullptr;
    std::thread watcher;
    std::atomic_bool loopLeft{false};
    sigset_t maskBefore = {};
};
