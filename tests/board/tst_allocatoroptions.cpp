// A board thread's blocks stay in pages its heap already has, mapped and
// backed: the allocator maps, unmaps or protects no memory for them, which
// would take the process's memory map lock for writing, and touching them
// takes no page fault, which takes that lock for reading (behind every
// decode thread that maps memory at that moment) and a page of the kernel.
#include "board/AllocatorOptions.h"

#include <QTest>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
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

// The storage a board thread's engines take as it starts: a decoder's two
// buffers for each of its 24 programmes.
constexpr int kProgrammes = 24;
constexpr std::size_t kDecoderBytes = 1058712;

long minorFaultsOfThisThread()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Where the blocks are shown outside: no compiler may leave out a block or
// the writes to it, which nothing else reads.
void* volatile shown = nullptr;

void* touched(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block)
        std::memset(block, 1, bytes);
    shown = block;
    return block;
}

} // namespace

class TestAllocatorOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boardThreadBlocksStayMapped_data();
    void boardThreadBlocksStayMapped();
};

void TestAllocatorOptions::initTestCase()
{
#ifdef QUORVIN_OWN_ALLOCATOR
    QSKIP("the sanitizers' allocator takes no options");
#endif
    AllocatorOptions::keepMemoryMapped();
}

void TestAllocatorOptions::boardThreadBlocksStayMapped_data()
{
    // How many blocks were made at once before, and the size of each.
    QTest::addColumn<int>("earlier");
    QTest::addColumn<size_t>("bytes");
    // A value is a key and a variant: 56 bytes.
    QTest::newRow("a page's queue of 4,096 values") << 1 << size_t(4096 * 56);
    QTest::newRow("a decoder's two buffers") << 1 << kDecoderBytes;
    // More than the room beside the engines: the heap grew for them.
    QTest::newRow("a megabyte after 32 at once") << 32 << kDecoderBytes;
}

void TestAllocatorOptions::boardThreadBlocksStayMapped()
{
    using namespace std::chrono_literals;
    QFETCH(int, earlier);
    QFETCH(size_t, bytes);
    bool read = false;
    bool allocated = false;
    long faults = 0;
    // A thread of its own, as a board thread: it takes a heap of its own.
    std::thread board([&] {
        std::vector<void*> engines(kProgrammes);
        for (void*& buffer : engines)
            buffer = touched(kDecoderBytes);
        // Blocks made earlier, as ticks or a new project would have made
        // them: their pages are free again, and stay free for longer than
        // the allocator waits by default before it gives such pages back.
        std::vector<void*> blocks(std::size_t(earlier), nullptr);
        for (void*& block : blocks)
            block = touched(bytes);
        for (void* block : blocks)
            std::free(block);
        std::this_thread::sleep_for(100ms);
        read = before.read();
        const long faultsBefore = minorFaultsOfThisThread();
        void* block = touched(bytes);
        allocated = block != nullptr;
        std::free(block);
        faults = minorFaultsOfThisThread() - faultsBefore;
        read = with.read() && read;
        for (void* buffer : engines)
            std::free(buffer);
    });
    board.join();
    QVERIFY(read);
    QVERIFY(allocated);
    QCOMPARE(faults, 0L);
    // Compared as text only when they differ: the message shows the maps.
    if (!(with == before))
        QCOMPARE(with.toByteArray(), before.toByteArray());
}

QTEST_GUILESS_MAIN(TestAllocatorOptions)
#include "tst_allocatoroptions.moc"
