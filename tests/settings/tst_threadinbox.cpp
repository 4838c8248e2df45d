#include "settings/ThreadInbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

// One numbered letter of one poster; counts how many are alive.
class Numbered : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 17);
    static inline std::atomic_int alive{0};

    Numbered(int poster, int number) : QEvent(kType), poster(poster), number(number) { ++alive; }
    ~Numbered() override { --alive; }

    const int poster;
    const int number;
};

// Notes the numbers each poster's letters arrive with, and the thread.
class Reader : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != Numbered::kType)
            return QObject::event(event);
        const auto* letter = static_cast<Numbered*>(event);
        QMutexLocker locker(&mutex);
        if (size_t(letter->poster) >= numbers.size())
            numbers.resize(size_t(letter->poster) + 1);
        numbers[size_t(letter->poster)].push_back(letter->number);
        inOwnThread = inOwnThread && QThread::currentThread() == thread();
        return true;
    }

    std::vector<int> of(int poster) const
    {
        QMutexLocker locker(&mutex);
        return size_t(poster) < numbers.size() ? numbers[size_t(poster)] : std::vector<int>{};
    }

    int count() const
    {
        QMutexLocker locker(&mutex);
        int all = 0;
        for (const auto& some : numbers)
            all += int(some.size());
        return all;
    }

    bool allInOwnThread() const
    {
        QMutexLocker locker(&mutex);
        return inOwnThread;
    }

private:
    mutable QMutex mutex;
    std::vector<std::vector<int>> numbers;
    bool inOwnThread = true;
};

// A thread with an inbox, as a board thread is.
class InboxThread : public QThread
{
protected:
    void run() override
    {
        ThreadInbox inbox;
        exec();
    }
};

// Starts the thread and returns once its inbox is there.
void startAndWaitForTheLoop(InboxThread& thread, QObject* inThread)
{
    thread.start();
    QSemaphore looping;
    QMetaObject::invokeMethod(inThread, [&looping] { looping.release(); });
    looping.acquire();
}

} // namespace

class TestThreadInbox : public QObject
{
    Q_OBJECT
private slots:
    void lettersOfManyPostersArriveEachInOrder();
    void threadWithoutAnInboxIsLeftToTheCaller();
    void lettersLeftAtTheEndAreDeleted();
};

// Posters in several threads at once, while the reader takes its letters:
// none is lost, each poster's come in the order posted, in the reader's
// thread.
void TestThreadInbox::lettersOfManyPostersArriveEachInOrder()
{
    constexpr int kPosters = 4;
    constexpr int kLetters = 5000;
    InboxThread thread;
    auto* reader = new Reader;
    reader->moveToThread(&thread);
    startAndWaitForTheLoop(thread, reader);

    std::atomic_int refused{0};
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([reader, poster, &refused] {
            for (int n = 0; n < kLetters; ++n) {
                auto* letter = new Numbered(poster, n);
                if (!ThreadInbox::post(reader, letter)) {
                    ++refused;
                    delete letter;
                }
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    QCOMPARE(refused.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(reader->count(), kPosters * kLetters, kWaitMs);
    std::vector<int> expected(kLetters);
    for (int n = 0; n < kLetters; ++n)
        expected[size_t(n)] = n;
    for (int poster = 0; poster < kPosters; ++poster)
        QVERIFY2(reader->of(poster) == expected, qPrintable(QString::number(poster)));
    QVERIFY(reader->allInOwnThread());

    QMetaObject::invokeMethod(reader, &QObject::deleteLater);
    thread.quit();
    thread.wait();
    QCOMPARE(Numbered::alive.load(), 0);
}

void TestThreadInbox::threadWithoutAnInboxIsLeftToTheCaller()
{
    QThread plain;
    Reader reader;
    reader.moveToThread(&plain);
    Numbered letter(0, 0);
    QVERIFY(!ThreadInbox::post(&reader, &letter));
    Reader here;
    QVERIFY(!ThreadInbox::post(&here, &letter));
    reader.moveToThread(QThread::currentThread());
}

// Letters still in the inbox when its thread ends are deleted with it.
void TestThreadInbox::lettersLeftAtTheEndAreDeleted()
{
    InboxThread thread;
    auto* reader = new Reader;
    reader->moveToThread(&thread);
    startAndWaitForTheLoop(thread, reader);
    QSemaphore holding;
    QSemaphore posted;
    // The thread is held in a call until the letters are in, and its loop
    // ends with that call: it never reads them.
    QMetaObject::invokeMethod(reader, [&] {
        holding.release();
        posted.acquire();
        QThread::currentThread()->quit();
    });
    holding.acquire();
    for (int n = 0; n < 10; ++n)
        QVERIFY(ThreadInbox::post(reader, new Numbered(0, n)));
    posted.release();
    QVERIFY(thread.wait(kWaitMs));
    QCOMPARE(Numbered::alive.load(), 0);
    delete reader;
}

QTEST_GUILESS_MAIN(TestThreadInbox)
#include "tst_threadinbox.moc"
