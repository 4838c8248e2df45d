// A board thread's blocks stay in the heap it reserved at its start: the
// allocator maps, unmaps or protects no memory for them, which would take
// the process's memory map lock for writing, behind every decode thread
// that maps or faults in memory at that moment.
#include "board/HeapReserve.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// The sanitizers bring an allocator of their own, which takes no options.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVIN_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVIN_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// The process's mappings with their protections, read without allocating:
// any mmap, munmap or mprotect between two readings shows.
class MapsSnapshot
{
public:
    static constexpr std::size_t kBytes = std::size_t(1) << 20;

    bool read()
    {
        length = 0;
        const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ssize_t got = 0;
        while (length < kBytes && (got = ::read(fd, text + length, kBytes - length)) > 0)
            length += std::size_t(got);
        ::close(fd);
        return got == 0;
    }

    bool operator==(const MapsSnapshot& other) const
    {
        return length == other.length && std::memcmp(text, other.text, length) == 0;
    }

    QByteArray toByteArray() const { return QByteArray(text, qsizetype(length)); }

private:
    char text[kBytes];
    std::size_t length = 0;
};

MapsSnapshot before;
MapsSnapshot with;

} // namespace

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
    HeapReserve::keepMemoryMapped();
}

void TestHeapReserve::boardThreadBlocksTakeNoMapping_data()
{
    QTest::addColumn<size_t>("bytes");
    // A value is a key and a variant: 56 bytes.
    QTest::newRow("a page's queue of 4,096 values") << size_t(4096 * 56);
    QTest::newRow("a decoder's two buffers") << size_t(1058712);
}

void TestHeapReserve::boardThreadBlocksTakeNoMapping()
{
    QFETCH(size_t, bytes);
    bool read = false;
    bool allocated = false;
    // A thread of its own, as a board thread: it takes a heap of its own.
    std::thread board([&] {
        HeapReserve::forCurrentThread();
        read = before.read();
        void* block = std::malloc(bytes);
        allocated = block != nullptr;
        if (block)
            std::memset(block, 1, bytes);
        std::free(block);
        read = with.read() && read;
    });
    board.join();
    QVERIFY(read);
    QVERIFY(allocated);
    // Compared as text only when they differ: the message shows the maps.
    if (!(with == before))
        QCOMPARE(with.toByteArray(), before.toByteArray());
}

QTEST_GUILESS_MAIN(TestHeapReserve)
#include "tst_heapreserve.moc"
