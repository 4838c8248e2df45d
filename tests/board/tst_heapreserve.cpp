// A board thread's blocks stay in the heap it reserved at its start: the
// allocator maps no memory of its own for them, which would take the
// process's memory map lock for writing, behind every decode thread that
// maps or faults in memory at that moment.
#include "board/HeapReserve.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <malloc.h>

// The sanitizers bring an allocator of their own, which takes no options.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVIN_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVIN_OWN_ALLOCATOR 1
#endif
#endif

class TestHeapReserve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boardThreadBlocksTakeNoMapping_data();
    void boardThreadBlocksTakeNoMapping();
};

void TestHeapReserve::initTestCase()
{
#ifdef QUORVIN_OWN_ALLOCATOR
    QSKIP("the sanitizers' allocator takes no options");
#endif
    HeapReserve::separateArenas();
    HeapReserve::keepBlocksInHeaps();
}

void TestHeapReserve::boardThreadBlocksTakeNoMapping_data()
{
    QTest::addColumn<size_t>("bytes");
    // A value is a key and a variant: 56 bytes.
    QTest::newRow("a page's queue of 4,096 values") << size_t(4096 * 56);
    QTest::newRow("a decoder's two buffers") << size_t(1058712);
    QTest::newRow("more than the reserve") << HeapReserve::kReserveBytes + (size_t(4) << 20);
}

void TestHeapReserve::boardThreadBlocksTakeNoMapping()
{
    QFETCH(size_t, bytes);
    size_t mappedBefore = 0;
    size_t mappedWith = 0;
    bool allocated = false;
    // A thread of its own, as a board thread: it takes an arena of its own.
    std::thread board([&] {
        HeapReserve::forCurrentThread();
        mappedBefore = mallinfo2().hblks;
        void* block = std::malloc(bytes);
        allocated = block != nullptr;
        if (block)
            std::memset(block, 1, bytes);
        mappedWith = mallinfo2().hblks;
        std::free(block);
    });
    board.join();
    QVERIFY(allocated);
    QCOMPARE(mappedWith, mappedBefore);
}

QTEST_GUILESS_MAIN(TestHeapReserve)
#include "tst_heapreserve.moc"
