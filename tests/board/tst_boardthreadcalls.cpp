// Counts, per board thread, the calls of the allocator and of the lock and
// wait primitives while two boards stream to the emulator, in every project
// with a channel of each board that sends the groups of an RDS text file,
// through one phase per test function, each begun on new boards from a
// project of its own: steady streaming, an RDS data client on a channel of
// each board that connects, sends groups and leaves, SETs on every key
// family, a LOAD of another project, song changes on every channel while the
// window holds copies of the song table and the run-time values, a LOAD of a
// project of many sources, a LOAD back. The boards' time passes on a clock
// of the test's, so a busy machine cannot time a board out and make it
// connect again within a phase. The calls are caught inside this
// executable: the allocator by the sanitizer's hooks when AddressSanitizer
// owns it, else by malloc/free defined here and forwarded to the next
// definition; the lock and wait primitives, and the futex system call,
// always by definitions forwarded the same way. Only threads marked from
// inside a board thread count; a counting call neither allocates nor locks.
// A QMutex nobody holds is taken inline and is not seen from outside: this
// program's own Mutex and ReadWriteLock count what each thread takes
// (LockCount), read here at every change of phase. The locks of an event
// loop that are taken without a call counted here (glib's main context lock,
// Qt's list of posted events) are not seen either: what would take them is
// counted instead. Qt's event dispatchers wait in poll() (glib's) or ppoll() (Qt's
// own), and glib also calls select(); a board thread waits in its own loop
// with epoll_wait() alone. So any poll, ppoll or select on a board thread
// after its start is an event loop come back, and is counted as such; its
// epoll_wait() calls are counted apart and must be there in every phase,
// which shows the counting sees the board thread wait at all.
#include "AudioFiles.h"
#include "BoardFixture.h"
#include "KeyRecorder.h"
#include "RdsGroupLines.h"
#include "SanitizerAllocatorHooks.h"
#include "board/FMProgram.h"
#include "board/RdsFileFeed.h"
#include "remote/RDSServer.h"
#include "settings/LockCount.h"

#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/syscall.h>

namespace CallCounts {

enum Kind
{
    Alloc,
    Free,
    Lock,
    Wait,
    EventLoop,
    // Mutex and ReadWriteLock, counted by the thread itself: no stacks.
    OwnLock,
    KindCount
};
const char* const kKindNames[KindCount] = {
    "alloc", "free", "lock", "wait", "event loop poll", "Mutex or ReadWriteLock"};

enum Phase
{
    Starting,
    Streaming,
    RdsClients,
    Sets,
    Load,
    Songs,
    LoadLarge,
    LoadBack,
    PhaseCount,
    // After the last phase: counted, not reported.
    Done
};
const char* const kPhaseNames[PhaseCount] = {
    "start",          "streaming", "RDS data clients",     "SET",
    "LOAD playlists", "songs",     "LOAD of many sources", "LOAD back"};

constexpr int kBoards = 2;
// Per phase and kind: room for every allocator call of a SET or a song
// change, so that what a site costs there is counted whole, not sampled.
constexpr int kStacksPerKind = 8192;
constexpr int kFrames = 24;

struct Stack
{
    int board = 0;
    int depth = 0;
    void* frames[kFrames] = {};
};

std::atomic<int> phase{Starting};
std::atomic<long> counts[Done + 1][kBoards][KindCount];
Stack stacks[Done + 1][KindCount][kStacksPerKind];
std::atomic<int> stacksTaken[Done + 1][KindCount];
std::atomic<long> callsSeen[Done + 1][KindCount];
// The board threads' own waits (epoll_wait), per phase and board.
std::atomic<long> ownWaits[Done + 1][kBoards];

// Each board thread's LockCount and what of it the phases before took.
std::atomic<std::atomic<quint64>*> ownLockCounts[kBoards];
quint64 ownLocksSeen[kBoards];

// The board a thread counts for, -1 for the others; set in the thread.
thread_local int tBoard = -1;
// Inside a counting call: what it calls itself is not counted again.
thread_local bool tInside = false;

void count(Kind kind)
{
    if (tBoard < 0 || tInside)
        return;
    tInside = true;
    const int now = phase.load(std::memory_order_relaxed);
    counts[now][tBoard][kind].fetch_add(1, std::memory_order_relaxed);
    // Every allocator call; the first lock and wait calls, then every 16th:
    // each board thread locks thousands of times a phase.
    const long n = callsSeen[now][kind].fetch_add(1, std::memory_order_relaxed);
    const bool sampled = kind == Alloc || kind == Free || n < 16 || n % 16 == 0;
    const int at =
        sampled ? stacksTaken[now][kind].fetch_add(1, std::memory_order_relaxed) : kStacksPerKind;
    if (at < kStacksPerKind) {
        Stack& s = stacks[now][kind][at];
        s.board = tBoard;
        s.depth = backtrace(s.frames, kFrames);
    }
    tInside = false;
}

void countOwnWait()
{
    if (tBoard >= 0 && !tInside)
        ownWaits[phase.load(std::memory_order_relaxed)][tBoard].fetch_add(
            1, std::memory_order_relaxed);
}

void markThisThread(int board)
{
    tBoard = board;
    ownLocksSeen[board] = LockCount::taken.load(std::memory_order_relaxed);
    ownLockCounts[board].store(&LockCount::taken, std::memory_order_release);
}

// What a board thread took since the last change of phase goes to the
// phase that ends.
void startPhase(Phase next)
{
    const int ending = phase.load();
    for (int b = 0; b < kBoards; ++b) {
        const std::atomic<quint64>* taken = ownLockCounts[b].load(std::memory_order_acquire);
        if (!taken)
            continue;
        const quint64 now = taken->load(std::memory_order_relaxed);
        counts[ending][b][OwnLock].fetch_add(long(now - ownLocksSeen[b]));
        ownLocksSeen[b] = now;
    }
    phase.store(next);
}

// Clears what phases from first to last counted, to measure them again.
void clearPhases(Phase first, Phase last)
{
    for (int p = first; p <= last; ++p) {
        for (int b = 0; b < kBoards; ++b) {
            for (auto& count : counts[p][b])
                count = 0;
            ownWaits[p][b] = 0;
        }
        for (auto& taken : stacksTaken[p])
            taken = 0;
        for (auto& seen : callsSeen[p])
            seen = 0;
    }
}

QString countLine(int p)
{
    QStringList boards;
    for (int b = 0; b < kBoards; ++b) {
        QStringList kinds;
        for (int k = 0; k < KindCount; ++k)
            kinds << QStringLiteral("%1 %2").arg(kKindNames[k]).arg(counts[p][b][k].load());
        kinds << QStringLiteral("own waits %1").arg(ownWaits[p][b].load());
        boards << QStringLiteral("board %1: %2").arg(b + 1).arg(kinds.join(QStringLiteral(", ")));
    }
    return QStringLiteral("%1: %2").arg(QLatin1String(kPhaseNames[p]),
                                        boards.join(QStringLiteral("; ")));
}

QString frameName(void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_sname)
        return QStringLiteral("%1").arg(quintptr(address), 0, 16);
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    return name.left(140);
}

// Frames of the primitives and containers, not of the caller that matters.
bool isLibraryFrame(const QString& name)
{
    static const QStringList prefixes = {
        QStringLiteral("CallCounts::"), QStringLiteral("Q"),
        QStringLiteral("std::"),        QStringLiteral("operator"),
        QStringLiteral("malloc"),       QStringLiteral("free"),
        QStringLiteral("realloc"),      QStringLiteral("calloc"),
        QStringLiteral("pthread_"),     QStringLiteral("ReadWriteLock"),
        QStringLiteral("ReadLocker"),   QStringLiteral("WriteLocker"),
        QStringLiteral("MutexLocker"),  QStringLiteral("Mutex::"),
        QStringLiteral("void std::"),   QStringLiteral("void Q"),
        QStringLiteral("bool Q"),       QStringLiteral("__"),
        QStringLiteral("syscall")};
    if (name.isEmpty() || name.at(0).isDigit() ||
        (name.at(0) >= u'a' && name.at(0) <= u'f' && !name.contains(u':')))
        return true;
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}

// This program's own frames of a stack, innermost first, without their
// parameter lists; names are looked up once per address.
QStringList ownFrames(const Stack& s, int most)
{
    static QHash<void*, QString> names;
    QStringList ours;
    for (int f = 1; f < s.depth && ours.size() < most; ++f) {
        auto found = names.constFind(s.frames[f]);
        if (found == names.cend())
            found = names.insert(s.frames[f], frameName(s.frames[f]).section(u'(', 0, 0));
        if (!isLibraryFrame(*found))
            ours << *found;
    }
    return ours;
}

int stacksOf(int p, int kind)
{
    return std::min(stacksTaken[p][kind].load(), kStacksPerKind);
}

// The recorded calls of a phase by site: the first three frames of this
// program's own code above the primitive, most frequent first.
QStringList callSites(int p)
{
    QMap<QString, int> sites;
    for (int k = 0; k < KindCount; ++k) {
        for (int i = 0; i < stacksOf(p, k); ++i) {
            const Stack& s = stacks[p][k][i];
            ++sites[QStringLiteral("%1 board %2: %3")
                        .arg(QLatin1String(kKindNames[k]))
                        .arg(s.board + 1)
                        .arg(ownFrames(s, 3).join(QStringLiteral(" < ")))];
        }
    }
    QList<std::pair<int, QString>> ranked;
    for (auto it = sites.cbegin(); it != sites.cend(); ++it)
        ranked.append({it.value(), it.key()});
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList lines;
    for (const auto& [times, site] : ranked)
        lines << QStringLiteral("  %1x %2").arg(times, 3).arg(site);
    return lines;
}

} // namespace CallCounts

// --- the allocator

#ifdef QUORVIN_SANITIZER_HOOKS

namespace {

void countedMalloc(const volatile void*, size_t)
{
    CallCounts::count(CallCounts::Alloc);
}

void countedFree(const volatile void*)
{
    CallCounts::count(CallCounts::Free);
}

} // namespace

#else

namespace {

// dlsym may allocate before it has found the allocator: from here.
alignas(16) char bootstrap[16384];
std::atomic<size_t> bootstrapUsed{0};
thread_local bool tResolving = false;

void* bootstrapAlloc(size_t size)
{
    size = (size + 15) & ~size_t(15);
    const size_t at = bootstrapUsed.fetch_add(size);
    if (at + size > sizeof bootstrap)
        abort();
    return bootstrap + at;
}

bool fromBootstrap(const void* p)
{
    return p >= bootstrap && p < bootstrap + sizeof bootstrap;
}

template <typename Fn> Fn nextDefinition(std::atomic<Fn>& slot, const char* name)
{
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        tResolving = true;
        fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        tResolving = false;
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);
std::atomic<MallocFn> nextMalloc;
std::atomic<CallocFn> nextCalloc;
std::atomic<ReallocFn> nextRealloc;
std::atomic<FreeFn> nextFree;
std::atomic<MallocFn> nextNew, nextNewArray;
std::atomic<FreeFn> nextDelete, nextDeleteArray;

} // namespace

extern "C" void* malloc(size_t size)
{
    if (tResolving)
        return bootstrapAlloc(size);
    CallCounts::count(CallCounts::Alloc);
    return nextDefinition(nextMalloc, "malloc")(size);
}

extern "C" void* calloc(size_t n, size_t size)
{
    if (tResolving)
        return bootstrapAlloc(n * size); // static, so zero
    CallCounts::count(CallCounts::Alloc);
    return nextDefinition(nextCalloc, "calloc")(n, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    if (fromBootstrap(p)) {
        void* moved = malloc(size);
        std::memcpy(moved, p,
                    std::min(size, size_t(bootstrap + sizeof bootstrap - static_cast<char*>(p))));
        return moved;
    }
    CallCounts::count(CallCounts::Alloc);
    return nextDefinition(nextRealloc, "realloc")(p, size);
}

extern "C" void free(void* p)
{
    // What dlsym lets go of while it looks for free is kept.
    if (!p || fromBootstrap(p) || tResolving)
        return;
    CallCounts::count(CallCounts::Free);
    nextDefinition(nextFree, "free")(p);
}

// The program's allocator may define the operators itself, not over malloc.
void* operator new(size_t size)
{
    CallCounts::count(CallCounts::Alloc);
    const bool inside = std::exchange(CallCounts::tInside, true);
    void* p = nextDefinition(nextNew, "_Znwm")(size);
    CallCounts::tInside = inside;
    return p;
}

void* operator new[](size_t size)
{
    CallCounts::count(CallCounts::Alloc);
    const bool inside = std::exchange(CallCounts::tInside, true);
    void* p = nextDefinition(nextNewArray, "_Znam")(size);
    CallCounts::tInside = inside;
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    CallCounts::count(CallCounts::Free);
    const bool inside = std::exchange(CallCounts::tInside, true);
    nextDefinition(nextDelete, "_ZdlPv")(p);
    CallCounts::tInside = inside;
}

void operator delete[](void* p) noexcept
{
    if (!p)
        return;
    CallCounts::count(CallCounts::Free);
    const bool inside = std::exchange(CallCounts::tInside, true);
    nextDefinition(nextDeleteArray, "_ZdaPv")(p);
    CallCounts::tInside = inside;
}

void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

void operator delete[](void* p, size_t) noexcept
{
    operator delete[](p);
}

#endif

// --- locks and waits

namespace {

template <typename Fn>
Fn nextLockDefinition(std::atomic<Fn>& slot, const char* name, const char* version = nullptr)
{
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        void* found = version ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
        fn = reinterpret_cast<Fn>(found);
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

} // namespace

// One forwarding definition per primitive: counts, then calls the next one.
#define COUNTED_CALL(kind, ret, name, version, params, args)                                       \
    extern "C" ret name params                                                                     \
    {                                                                                              \
        using Fn = ret(*) params;                                                                  \
        static std::atomic<Fn> next;                                                               \
        CallCounts::count(CallCounts::kind);                                                       \
        return nextLockDefinition(next, #name, version) args;                                      \
    }

COUNTED_CALL(Lock, int, pthread_mutex_lock, nullptr, (pthread_mutex_t * m), (m))
COUNTED_CALL(Lock, int, pthread_mutex_trylock, nullptr, (pthread_mutex_t * m), (m))
COUNTED_CALL(Lock, int, pthread_rwlock_rdlock, nullptr, (pthread_rwlock_t * l), (l))
COUNTED_CALL(Lock, int, pthread_rwlock_wrlock, nullptr, (pthread_rwlock_t * l), (l))
COUNTED_CALL(Lock, int, pthread_rwlock_tryrdlock, nullptr, (pthread_rwlock_t * l), (l))
COUNTED_CALL(Lock, int, pthread_rwlock_trywrlock, nullptr, (pthread_rwlock_t * l), (l))
COUNTED_CALL(Wait, int, pthread_cond_wait, "GLIBC_2.3.2", (pthread_cond_t * c, pthread_mutex_t* m),
             (c, m))
COUNTED_CALL(Wait, int, pthread_cond_timedwait, "GLIBC_2.3.2",
             (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))

// Where event loops wait, and where the board's own loop does.
COUNTED_CALL(EventLoop, int, poll, nullptr, (struct pollfd * fds, nfds_t n, int ms), (fds, n, ms))
COUNTED_CALL(EventLoop, int, ppoll, nullptr,
             (struct pollfd * fds, nfds_t n, const struct timespec* t, const sigset_t* mask),
             (fds, n, t, mask))
COUNTED_CALL(EventLoop, int, select, nullptr,
             (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t), (n, r, w, e, t))

#undef COUNTED_CALL

extern "C" int epoll_wait(int epoll, struct epoll_event* events, int most, int ms)
{
    using Fn = int (*)(int, struct epoll_event*, int, int);
    static std::atomic<Fn> next;
    CallCounts::countOwnWait();
    return nextLockDefinition(next, "epoll_wait")(epoll, events, most, ms);
}

// Qt's out-of-line lock paths, by their linker names: a QMutex that is held
// (a free one is taken inline), every QReadWriteLock, QWaitCondition.
#define QT_COUNTED(kind, ret, alias, symbol, params, args)                                         \
    extern "C" ret alias params __asm__(symbol);                                                   \
    extern "C" ret alias params                                                                    \
    {                                                                                              \
        using Fn = ret(*) params;                                                                  \
        static std::atomic<Fn> next;                                                               \
        CallCounts::count(CallCounts::kind);                                                       \
        return nextLockDefinition(next, symbol) args;                                              \
    }

QT_COUNTED(Lock, void, qtMutexLock, "_ZN11QBasicMutex12lockInternalEv", (void* self), (self))
QT_COUNTED(Lock, bool, qtMutexLockTimed, "_ZN11QBasicMutex12lockInternalEi", (void* self, int ms),
           (self, ms))
QT_COUNTED(Lock, void, qtLockForRead, "_ZN14QReadWriteLock11lockForReadEv", (void* self), (self))
QT_COUNTED(Lock, void, qtLockForWrite, "_ZN14QReadWriteLock12lockForWriteEv", (void* self), (self))
QT_COUNTED(Lock, bool, qtTryLockForRead, "_ZN14QReadWriteLock14tryLockForReadEv", (void* self),
           (self))
QT_COUNTED(Lock, bool, qtTryLockForReadTimed, "_ZN14QReadWriteLock14tryLockForReadEi",
           (void* self, int ms), (self, ms))
QT_COUNTED(Lock, bool, qtTryLockForWrite, "_ZN14QReadWriteLock15tryLockForWriteEv", (void* self),
           (self))
QT_COUNTED(Lock, bool, qtTryLockForWriteTimed, "_ZN14QReadWriteLock15tryLockForWriteEi",
           (void* self, int ms), (self, ms))
QT_COUNTED(Lock, bool, qtRecursiveTryLock, "_ZN15QRecursiveMutex7tryLockEi", (void* self, int ms),
           (self, ms))
QT_COUNTED(Wait, bool, qtWaitMutex, "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer",
           (void* self, void* mutex, QDeadlineTimer deadline), (self, mutex, deadline))
QT_COUNTED(Wait, bool, qtWaitReadWriteLock,
           "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer",
           (void* self, void* lock, QDeadlineTimer deadline), (self, lock, deadline))
#undef QT_COUNTED

// Qt waits for a held QMutex with the futex system call.
extern "C" long syscall(long number, ...)
{
    va_list list;
    va_start(list, number);
    long a[6];
    for (long& arg : a)
        arg = va_arg(list, long);
    va_end(list);
    if (number == SYS_futex) {
        const int op = int(a[1]) & FUTEX_CMD_MASK;
        if (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET || op == FUTEX_LOCK_PI)
            CallCounts::count(CallCounts::Wait);
    }
    using Fn = long (*)(long, ...);
    static std::atomic<Fn> next;
    return nextLockDefinition(next, "syscall")(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace {

constexpr int kWaitMs = 60000;
constexpr int kChannels = FMBoard::kSlots;
// Enough groups for every group type the projects send.
constexpr int kRdsDatagramsAfterLoad = 10;
constexpr int kManySources = 5000;
// Groups an RDS data client sends: fewer than the remote queue holds.
constexpr int kClientGroups = 40;
constexpr quint16 kClientPi = 0xA0A0;
// The RDS source of every project that sends the groups of a text file, on
// the second channel of each board; its groups carry their own PI.
constexpr int kFileSource = kManySources + 1;
constexpr int kFileChannel = 2;
constexpr quint16 kFilePi = 0xF11E;
constexpr int kFileGroups = 100;

// An RDS data start port whose first channel of each board is free: the
// clients use those.
quint16 freeRdsStartPort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress::Any, 0) || first.serverPort() > 65535 - 2 * kChannels)
            continue;
        QTcpServer second;
        if (second.listen(QHostAddress::Any, quint16(first.serverPort() + kChannels)))
            return first.serverPort();
    }
    return 0;
}

// The RDS source that sends the groups of file, and the channel keys that
// name it on each board's kFileChannel, else rds.
QByteArray fileSource(const QString& file)
{
    return "[rds." + QByteArray::number(kFileSource) +
           "]\nused=1\npi=" + QByteArray::number(kFilePi, 16) +
           "\nfused=true\nfiles=" + QFile::encodeName(file) + "\n";
}

int rdsOf(int channel, int rds)
{
    return channel % kChannels == kFileChannel ? kFileSource : rds;
}

// Every channel of both boards plays a tone with an RDS source.
QByteArray toneProject(const QString& rdsFile)
{
    QByteArray text = "[audio.1]\nused=1\ntype=0\n"
                      "[rds.1]\nused=1\nps=TESTPS\nrta=Hello\npi=d311\n0=-1\n2=60\n" +
                      fileSource(rdsFile);
    for (int n = 1; n <= 2 * kChannels; ++n)
        text += "[channel." + QByteArray::number(n) +
                "]\nused=1\nfreq=" + QByteArray::number(88.0 + 0.2 * n, 'f', 1) +
                "\nidaudio=1\nidrds=" + QByteArray::number(rdsOf(n, 1)) + "\n";
    return text;
}

// Every channel plays a playlist of short songs: a song change every
// fraction of a second on each.
QByteArray playlistProject(const QStringList& songs, const QString& rdsFile)
{
    QByteArray text = "[audio.1]\nused=1\ntype=2\nfile=playlist.1\n[playlist.1]\n";
    for (int i = 0; i < songs.size(); ++i)
        text += QByteArray::number(i) + '=' + songs[i].toUtf8() + '\n';
    text += "[rds.1]\nused=1\nps=TESTPS\nrta=Hello\npi=d311\n0=-1\n2=60\n" + fileSource(rdsFile);
    for (int n = 1; n <= 2 * kChannels; ++n)
        text += "[channel." + QByteArray::number(n) +
                "]\nused=1\nfreq=" + QByteArray::number(88.0 + 0.2 * n, 'f', 1) +
                "\nidaudio=1\nidrds=" + QByteArray::number(rdsOf(n, 1)) + "\n";
    return text;
}

// A project of many audio and RDS sources, every channel naming its own
// of them, spread over the whole range.
QByteArray manySourcesProject(const QString& rdsFile)
{
    QByteArray text = fileSource(rdsFile);
    for (int n = 1; n <= kManySources; ++n) {
        const QByteArray number = QByteArray::number(n);
        text += "[audio." + number +
                "]\nused=1\ntype=0\nfrq1=" + QByteArray::number(200 + n % 800) + "\n[rds." +
                number + "]\nused=1\nps=PS" + number + "\nrta=Text of " + number +
                "\npi=" + QByteArray::number(0x1000 + n, 16) + "\n0=-1\n2=60\n";
    }
    const int step = kManySources / (2 * kChannels);
    for (int n = 1; n <= 2 * kChannels; ++n)
        text += "[channel." + QByteArray::number(n) +
                "]\nused=1\nfreq=" + QByteArray::number(88.0 + 0.2 * n, 'f', 1) +
                "\nidaudio=" + QByteArray::number(n * step) +
                "\nidrds=" + QByteArray::number(rdsOf(n, n * step)) + "\n";
    return text;
}

} // namespace

class TestBoardThreadCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // One phase each, from a project of its own: the boards start on it,
    // play their first second, and then the phase is measured.
    void streaming();
    void rdsClients();
    void sets();
    void loadOfPlaylists();
    void songs();
    void loadOfManySources();
    void loadBack();

private:
    enum ProjectKind
    {
        Tone,
        Playlists,
        ManySources
    };
    // What a phase does; false, with the step that did not come in
    // failure, when a wait ran out.
    using PhaseSteps = bool (TestBoardThreadCalls::*)();

    // Brings both boards online on start, with loads read beside it,
    // measures phase while steps run, and asserts on what it counted. A
    // board that connected again meanwhile has the whole part run again
    // on new boards and stores.
    void measure(CallCounts::Phase phase, ProjectKind start, QList<ProjectKind> loads,
                 PhaseSteps steps);
    bool startBoards(ProjectKind start, const QList<ProjectKind>& loads);
    void stopBoards();
    QSharedPointer<FMSettings> project(ProjectKind kind);
    void reportAndCheck(CallCounts::Phase phase);
    bool passes(bool ok, const char* step);
    // Both boards take a project that waits for them in loaded.
    bool load(int index);

    bool streamingSteps();
    bool rdsClientSteps();
    bool setSteps();
    bool loadOfPlaylistsSteps();
    bool songSteps();
    bool loadOfManySourcesSteps();
    bool loadBackSteps();

    // Waits until done(), keeping the window's copies fresh and letting
    // the boards' time pass (passTime()).
    bool waitFor(const std::function<bool()>& done);
    // Each board's time moves on a step once it has read a status reply
    // since the step before: the board runs on a clock of the test's
    // (BoardFixture::driveClock()), which never runs ahead of what the
    // board heard by more than two steps, so no machine that holds up the
    // emulator, which answers in this thread, can time a board out.
    void passTime();
    qint64 statusRepliesRead(int board) const;
    // Both boards have sent this many more PCM datagrams on their first
    // slot, and asked for their state this many more times.
    bool streamOn(int datagrams, int statusRequests);
    // Every slot of both boards was sent this many more RDS datagrams.
    bool rdsOn(int datagrams);
    // Each board's file channel put this many more of the file's groups on
    // air.
    bool fileGroupsOn(int groups);
    // Both board threads took what was offered to them; unlike a call run
    // in a board thread, the test's own, this costs them nothing.
    bool configsTaken();
    void holdWindowCopies();
    // An RDS data client on the first channel of each board connects,
    // sends its groups, sees them on air and leaves.
    bool rdsClientsSendAndLeave();

    // What shows that a board connected again: its info requests, the
    // locks it took, and the UNLOCK it sends as it leaves.
    struct Connections
    {
        int infoRequests[CallCounts::kBoards] = {};
        int locks[CallCounts::kBoards] = {};
        int unlocks[CallCounts::kBoards] = {};
        bool online = true;
    };
    Connections connections() const;
    // Every board stayed online and connected no second time since.
    bool steadySince(const Connections& before) const;

    QTemporaryDir files;
    quint16 rdsStartPort = 0;
    QStringList songFiles;
    QString rdsFile;
    std::unique_ptr<BoardFixture> boards[CallCounts::kBoards];
    // The status replies each board had read right after its last step.
    qint64 repliesAtStep[CallCounts::kBoards] = {};
    QString failure;
    QSharedPointer<FMSettings> settings;
    QList<QSharedPointer<FMSettings>> loaded;
    QHash<QString, SongInfo> heldSongs;
    QList<ChannelStatus> heldStatus;
    QList<SongInfo> heldPlaying;
};

void TestBoardThreadCalls::initTestCase()
{
#ifdef QUORVIN_SANITIZER_HOOKS
    __sanitizer_install_malloc_and_free_hooks(countedMalloc, countedFree);
#endif
    // The first call loads the unwinder: not on a board thread.
    void* frames[4];
    backtrace(frames, 4);

    if (!AudioFiles::haveTools({QStringLiteral("sox")}))
        QSKIP("sox is missing");
    QVERIFY(files.isValid());
    AudioFiles audio(files.path());
    AudioFiles::Format format;
    format.seconds = 0.3;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        songFiles << audio.wav(QString::fromLatin1(name), format);
        QVERIFY2(!songFiles.last().isEmpty(), qPrintable(audio.lastError()));
    }
    rdsFile = files.filePath(QStringLiteral("groups.txt"));
    QFile file(rdsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(rdsGroupLines(kFilePi, kFileGroups)) > 0);
    RDSServer::serveProgrammes();
}

void TestBoardThreadCalls::cleanup()
{
    stopBoards();
}

void TestBoardThreadCalls::streaming()
{
    measure(CallCounts::Streaming, Tone, {}, &TestBoardThreadCalls::streamingSteps);
}

void TestBoardThreadCalls::rdsClients()
{
    measure(CallCounts::RdsClients, Tone, {}, &TestBoardThreadCalls::rdsClientSteps);
}

void TestBoardThreadCalls::sets()
{
    measure(CallCounts::Sets, Tone, {}, &TestBoardThreadCalls::setSteps);
}

void TestBoardThreadCalls::loadOfPlaylists()
{
    measure(CallCounts::Load, Tone, {Playlists}, &TestBoardThreadCalls::loadOfPlaylistsSteps);
}

void TestBoardThreadCalls::songs()
{
    measure(CallCounts::Songs, Playlists, {}, &TestBoardThreadCalls::songSteps);
}

void TestBoardThreadCalls::loadOfManySources()
{
    measure(CallCounts::LoadLarge, Playlists, {ManySources},
            &TestBoardThreadCalls::loadOfManySourcesSteps);
}

void TestBoardThreadCalls::loadBack()
{
    measure(CallCounts::LoadBack, ManySources, {Tone}, &TestBoardThreadCalls::loadBackSteps);
}

void TestBoardThreadCalls::measure(CallCounts::Phase phase, ProjectKind start,
                                   QList<ProjectKind> loads, PhaseSteps steps)
{
    using namespace CallCounts;
    for (int attempt = 0;; ++attempt) {
        QVERIFY2(startBoards(start, loads), qPrintable(failure));
        const Connections before = connections();
        startPhase(phase);
        const bool ran = (this->*steps)();
        startPhase(Done);
        // A count that began in the phase has ended once each board thread
        // took the last project and ran a call after it.
        for (auto& board : boards)
            board->inBoardThread();
        if (steadySince(before)) {
            QVERIFY2(ran, qPrintable(failure));
            break;
        }
        // Connecting again is not what the phase measures: its boards and
        // stores are made anew and it is measured again.
        QVERIFY2(attempt < 2, "the boards kept connecting again");
        stopBoards();
    }
    reportAndCheck(phase);
}

bool TestBoardThreadCalls::startBoards(ProjectKind start, const QList<ProjectKind>& loads)
{
    using namespace CallCounts;
    stopBoards();
    failure.clear();
    clearPhases(Starting, Done);
    phase = Starting;
    for (auto& board : boards)
        board = std::make_unique<BoardFixture>();
    // Read before the boards start: the emulator answers in this thread.
    settings = project(start);
    for (const ProjectKind kind : loads)
        loaded << project(kind);
    rdsStartPort = freeRdsStartPort();
    if (!passes(rdsStartPort != 0, "no free RDS data ports"))
        return false;
    for (int b = 0; b < kBoards; ++b) {
        BoardFixture& f = *boards[b];
        f.emulator->setLogPcm(false);
        f.board = std::make_unique<FMBoard>(b, rdsStartPort, 52u);
        f.board->setConfig(settings);
        f.driveClock();
        if (!passes(f.bringOnline(), "a board did not come online"))
            return false;
        repliesAtStep[b] = statusRepliesRead(b);
        f.inBoardThread([b] { markThisThread(b); });
    }
    // The first second: the engines open what they play.
    return passes(streamOn(200, 5), "the boards did not stream their first second");
}

void TestBoardThreadCalls::stopBoards()
{
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        // The count it points at goes with the board thread.
        CallCounts::ownLockCounts[b].store(nullptr);
        boards[b].reset();
    }
    settings.clear();
    loaded.clear();
}

QSharedPointer<FMSettings> TestBoardThreadCalls::project(ProjectKind kind)
{
    switch (kind) {
    case Playlists:
        return boards[0]->project(playlistProject(songFiles, rdsFile));
    case ManySources:
        return boards[0]->project(manySourcesProject(rdsFile));
    case Tone:
        break;
    }
    return boards[0]->project(toneProject(rdsFile));
}

void TestBoardThreadCalls::reportAndCheck(CallCounts::Phase phase)
{
    using namespace CallCounts;
    QStringList report;
    for (const int p : {int(Starting), int(phase)}) {
        report << countLine(p);
        report << callSites(p);
    }
    // Printed whole: what is still called is listed with where it comes from.
    qInfo().noquote() << report.join(QLatin1Char('\n'));

    // After the first second nothing a board thread does allocates, frees,
    // locks or waits, and no event loop runs on it: streaming, taking the
    // projects and the changes offered to it, passing songs on. It waits in
    // its own loop only.
    for (int b = 0; b < kBoards; ++b) {
        QVERIFY2(ownWaits[phase][b].load() > 0,
                 qPrintable(QStringLiteral("board %1 never waited in its loop while %2")
                                .arg(b + 1)
                                .arg(QLatin1String(kPhaseNames[phase]))));
    }
    for (int k = 0; k < KindCount; ++k) {
        for (int b = 0; b < kBoards; ++b) {
            QVERIFY2(
                counts[phase][b][k].load() == 0,
                qPrintable(QStringLiteral("%1 calls while %2 on board %3")
                               .arg(QLatin1String(kKindNames[k]), QLatin1String(kPhaseNames[phase]))
                               .arg(b + 1)));
        }
    }
}

bool TestBoardThreadCalls::passes(bool ok, const char* step)
{
    if (!ok && failure.isEmpty())
        failure = QString::fromLatin1(step);
    return ok;
}

bool TestBoardThreadCalls::load(int index)
{
    settings = loaded.at(index);
    for (auto& board : boards)
        board->board->setConfig(settings);
    return true;
}

// Streaming takes in a reply to the lock state the board thread polls while
// online: the phase lasts until each board asked twice, so the reply to the
// first came within it.
bool TestBoardThreadCalls::streamingSteps()
{
    int lockPolls[CallCounts::kBoards];
    for (int b = 0; b < CallCounts::kBoards; ++b)
        lockPolls[b] = boards[b]->emulator->countOfType(BoardEmulator::LockQuery);
    return passes(streamOn(200, 5), "the boards did not stream") &&
           // More than half of what the feed reads ahead: it ran low and
           // woke its reader within the phase.
           passes(fileGroupsOn(RdsFileFeed::kReadAhead / 2 + 8),
                  "the file's groups did not go on air") &&
           passes(waitFor([&] {
                      for (int b = 0; b < CallCounts::kBoards; ++b) {
                          if (boards[b]->emulator->countOfType(BoardEmulator::LockQuery) <
                              lockPolls[b] + 2)
                              return false;
                      }
                      return true;
                  }),
                  "the boards did not poll their lock twice");
}

bool TestBoardThreadCalls::rdsClientSteps()
{
    return passes(rdsClientsSendAndLeave(), "the RDS clients' groups did not all go on air") &&
           passes(streamOn(100, 2), "the boards did not stream after the clients");
}

// Each SET changes what the starting project holds.
bool TestBoardThreadCalls::setSteps()
{
    const QList<QPair<QString, QVariant>> changes = {
        {QStringLiteral("channel.2.freq"), QStringLiteral("99.9")},
        {QStringLiteral("channel.30.freq"), QStringLiteral("99.7")},
        {QStringLiteral("channel.3.gain"), -3},
        {QStringLiteral("channel.31.volm"), 50},
        {QStringLiteral("rds.1.ps"), QStringLiteral("NEWPS")},
        {QStringLiteral("rds.1.rta"), QStringLiteral("Other text")},
        {QStringLiteral("rds.1.pty"), 5},
        {QStringLiteral("audio.1.frq1"), 880},
    };
    for (const auto& [key, value] : changes) {
        if (!passes(settings->set(key, value) == FMSettings::NoError, "a SET was refused") ||
            !passes(streamOn(20, 1), "the boards did not stream after a SET"))
            return false;
    }
    return passes(streamOn(100, 2), "the boards did not stream after the SETs");
}

bool TestBoardThreadCalls::loadOfPlaylistsSteps()
{
    return load(0) && passes(streamOn(200, 5), "the boards did not stream after the LOAD") &&
           // Each channel's first groups of the new project fall into the LOAD.
           passes(configsTaken(), "the boards did not take the project") &&
           passes(rdsOn(kRdsDatagramsAfterLoad), "the project's groups did not go out");
}

bool TestBoardThreadCalls::songSteps()
{
    const auto everyChannelPlays = [&] {
        for (int n = 1; n <= 2 * kChannels; ++n) {
            if (settings->songInfo(n).path.isEmpty())
                return false;
        }
        return true;
    };
    return passes(waitFor(everyChannelPlays), "not every channel played a song") &&
           // Songs of 0.3 s: 2 s are several changes on every channel.
           passes(streamOn(350, 10), "the boards did not stream their songs");
}

bool TestBoardThreadCalls::loadOfManySourcesSteps()
{
    return load(0) && passes(configsTaken(), "the boards did not take the project") &&
           passes(rdsOn(kRdsDatagramsAfterLoad), "the project's groups did not go out") &&
           passes(streamOn(200, 5), "the boards did not stream after the LOAD");
}

bool TestBoardThreadCalls::loadBackSteps()
{
    return load(0) && passes(streamOn(200, 5), "the boards did not stream after the LOAD");
}

bool TestBoardThreadCalls::waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(
        [&] {
            holdWindowCopies();
            passTime();
            return done();
        },
        kWaitMs);
}

void TestBoardThreadCalls::passTime()
{
    constexpr qint64 kStepMs = 100;
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        if (!boards[b] || !boards[b]->board || statusRepliesRead(b) <= repliesAtStep[b])
            continue;
        boards[b]->advance(kStepMs);
        // Read after the step: a reply counted from here on may have been
        // read before it, but the one after that was read on the new time.
        repliesAtStep[b] = statusRepliesRead(b);
    }
}

qint64 TestBoardThreadCalls::statusRepliesRead(int board) const
{
    return boards[board]->board->fillStats().statusReplies;
}

TestBoardThreadCalls::Connections TestBoardThreadCalls::connections() const
{
    Connections seen;
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        const BoardEmulator& emulator = *boards[b]->emulator;
        seen.infoRequests[b] = emulator.countOfType(BoardEmulator::InfoRequest);
        seen.locks[b] = emulator.countOfType(BoardEmulator::SetLock);
        seen.unlocks[b] = emulator.countOfType(BoardEmulator::Unlock);
        seen.online = seen.online && boards[b]->board->isOnline();
    }
    return seen;
}

bool TestBoardThreadCalls::steadySince(const Connections& before) const
{
    const Connections now = connections();
    if (!before.online || !now.online)
        return false;
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        if (now.infoRequests[b] != before.infoRequests[b] || now.locks[b] != before.locks[b] ||
            now.unlocks[b] != before.unlocks[b])
            return false;
    }
    return true;
}

bool TestBoardThreadCalls::streamOn(int datagrams, int statusRequests)
{
    int pcm[CallCounts::kBoards];
    int status[CallCounts::kBoards];
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        pcm[b] = boards[b]->emulator->slot(0).pcmDatagrams;
        status[b] = boards[b]->emulator->countOfType(BoardEmulator::StatusRequest);
    }
    return waitFor([&] {
        for (int b = 0; b < CallCounts::kBoards; ++b) {
            if (boards[b]->emulator->slot(0).pcmDatagrams < pcm[b] + datagrams ||
                boards[b]->emulator->countOfType(BoardEmulator::StatusRequest) <
                    status[b] + statusRequests)
                return false;
        }
        return true;
    });
}

bool TestBoardThreadCalls::rdsOn(int datagrams)
{
    int rds[CallCounts::kBoards][kChannels];
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        for (int s = 0; s < kChannels; ++s)
            rds[b][s] = boards[b]->emulator->slot(s).rdsDatagrams;
    }
    return waitFor([&] {
        for (int b = 0; b < CallCounts::kBoards; ++b) {
            for (int s = 0; s < kChannels; ++s) {
                if (boards[b]->emulator->slot(s).rdsDatagrams < rds[b][s] + datagrams)
                    return false;
            }
        }
        return true;
    });
}

bool TestBoardThreadCalls::fileGroupsOn(int groups)
{
    qsizetype before[CallCounts::kBoards];
    for (int b = 0; b < CallCounts::kBoards; ++b)
        before[b] = rdsGroupsOnAir(*boards[b]->emulator, kFileChannel - 1, kFilePi).size();
    return waitFor([&] {
        for (int b = 0; b < CallCounts::kBoards; ++b) {
            if (rdsGroupsOnAir(*boards[b]->emulator, kFileChannel - 1, kFilePi).size() <
                before[b] + groups)
                return false;
        }
        return true;
    });
}

bool TestBoardThreadCalls::configsTaken()
{
    return waitFor([&] {
        for (const auto& board : boards) {
            if (board->board->configWaiting())
                return false;
        }
        return true;
    });
}

// What the window keeps while it shows the audio page: the song table and
// each channel's run-time values, copied anew as they change.
void TestBoardThreadCalls::holdWindowCopies()
{
    heldSongs = settings->songInfos();
    heldStatus.clear();
    heldPlaying.clear();
    for (int n = 1; n <= 2 * kChannels; ++n) {
        heldStatus.append(settings->channelInfo(n));
        heldPlaying.append(settings->songInfo(n));
    }
}

bool TestBoardThreadCalls::rdsClientsSendAndLeave()
{
    KeyRecorder sources;
    // Whichever way this ends, the store forgets the recorder before it goes:
    // the clients closed on the way out still publish that they left.
    const QSharedPointer<FMSettings> store = settings;
    const auto forget = qScopeGuard([&] { store->unsubscribeAll(&sources); });
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        if (!settings->subscribe(QStringLiteral("rdsin.%1").arg(b * kChannels + 1), &sources))
            return false;
    }
    QTcpSocket clients[CallCounts::kBoards];
    QByteArray replies[CallCounts::kBoards];
    const QByteArray lines = rdsGroupLines(kClientPi, kClientGroups);
    qsizetype onAirBefore[CallCounts::kBoards];
    for (int b = 0; b < CallCounts::kBoards; ++b)
        onAirBefore[b] = rdsGroupsOnAir(*boards[b]->emulator, 0, kClientPi).size();
    for (int b = 0; b < CallCounts::kBoards; ++b) {
        QTcpSocket& client = clients[b];
        QObject::connect(&client, &QTcpSocket::readyRead,
                         [&client, &reply = replies[b]] { reply += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, quint16(rdsStartPort + b * kChannels));
        if (!client.waitForConnected(kWaitMs))
            return false;
        client.write(lines);
    }
    // The greeting's two lines, then one reply a group.
    const bool sent = waitFor([&] {
        for (const QByteArray& reply : replies) {
            if (reply.count('\n') < kClientGroups + 2)
                return false;
        }
        return true;
    });
    if (!sent || replies[0].contains(" -1 ") || replies[1].contains(" -1 "))
        return false;
    if (!waitFor([&] {
            for (int b = 0; b < CallCounts::kBoards; ++b) {
                if (rdsGroupsOnAir(*boards[b]->emulator, 0, kClientPi).size() <
                    onAirBefore[b] + kClientGroups)
                    return false;
            }
            return true;
        }))
        return false;
    for (QTcpSocket& client : clients)
        client.disconnectFromHost();
    // Each server published the client's address and, as it left, none.
    return waitFor([&] { return sources.count() == 2 * CallCounts::kBoards; });
}

QTEST_GUILESS_MAIN(TestBoardThreadCalls)
#include "tst_boardthreadcalls.moc"
