// bench_project_load [SOURCES | FILE]: writes projects of SOURCES/4, SOURCES/2
// and SOURCES RDS sources (default 40,000) into a temporary folder and times
// opening each one as the program does (the store reads the whole file).
// Every source has a name, PS, PI, RadioText, an AF list and one EON entry
// naming one of the 96 channels, each of which sends one of the sources, so
// the EON entries are brought in line with the sources they name. Time per
// source stays flat when opening grows linearly with the project. Given a
// project FILE instead (bench/engine/make_project.sh makes large ones), opens
// that file alone.
//
// Beside the time, the memory the open store holds: the process's resident
// memory at its peak while opening and after it, the heap in use after it,
// and the resident memory once malloc has given back what it holds freed.
// The process's memory before the open is subtracted from each.
//
// Beside each open, a reference in the same run: Qt's own reader of ini
// files (QSettings) given a copy of the same file, every value read once.
// Both are timed by the wall clock and by the CPU time of the thread that
// opens (which leaves out the time it waited for a CPU); the ratio of the two
// CPU times follows neither the machine's speed nor its load.
// The copy keeps what QSettings caches of a file it read away from the
// open; a read of a small file first keeps QSettings' own start-up out of
// the first figure.
#include "settings/FMSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kDefaultSources = 40000;
constexpr int kChannels = 96;
constexpr double kMiB = 1024.0 * 1024.0;

bool writeProject(const QString& path, int sources)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "[board]\ngmin=1\nband=0\nattn=0\n\n";
    for (int c = 1; c <= kChannels; ++c)
        text += QStringLiteral("[channel.%1]\nused=1\nidrds=%2\n\n").arg(c).arg(c).toUtf8();
    for (int n = 1; n <= sources; ++n) {
        text += QStringLiteral("[rds.%1]\nname=Source %1\nps=RDS%2\npi=%3\npty=%4\n"
                               "rta=Now on source %1\nafs=876 958 1012\n"
                               "eon\\0=%5 d3%6 3 1 0 0\n\n")
                    .arg(n)
                    .arg(n % 100000)
                    .arg(0xd000 + n % 0x1000, 0, 16)
                    .arg(n % 32)
                    .arg(n % kChannels + 1)
                    .arg(n % 256, 2, 16, QLatin1Char('0'))
                    .toUtf8();
    }
    return file.write(text) == text.size();
}

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes.
double statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

// Lets VmHWM start again from the resident memory of now (Linux 4.0 on).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

struct Memory
{
    double resident = 0;
    double heap = 0;
};

Memory memoryNow()
{
    return {statusBytes("VmRSS"), heapBytes()};
}

void printHeader()
{
    std::printf("%10s %10s %10s %10s %14s %12s %10s %12s %12s %12s %12s\n", "sources",
                "file [MB]", "open [ms]", "CPU [ms]", "per source [us]", "QSet. CPU [ms]",
                "CPU ratio", "peak [MB]", "resident", "heap", "trimmed");
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU milliseconds QSettings takes to read a copy of path and hand out each
// of its values.
double referenceCpuMs(const QString& path)
{
    const QString copy = path + QStringLiteral(".reference");
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return 0;
    const double start = threadCpuMs();
    qsizetype characters = 0;
    {
        const QSettings settings(copy, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            characters += settings.value(key).toString().size();
    }
    const double ms = threadCpuMs() - start;
    QFile::remove(copy);
    return characters > 0 ? ms : 0;
}

// Opens path as the program does and prints a line; false when the store
// does not hold expected sources (-1: any number).
bool openAndMeasure(const QString& path, int expected)
{
    const double reference = referenceCpuMs(path);
    malloc_trim(0);
    const Memory before = memoryNow();
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    auto store = std::make_unique<FMSettings>(path);
    const qint64 ns = clock.nsecsElapsed();
    const double cpu = threadCpuMs() - cpuStart;
    const double peak = statusBytes("VmHWM");
    const Memory after = memoryNow();
    malloc_trim(0);
    const double trimmed = statusBytes("VmRSS");
    const qsizetype count = store->rdsSources().size();
    if (expected >= 0 && count != expected)
        return false;
    std::printf("%10lld %10.1f %10.0f %10.0f %14.1f %14.0f %10.2f %12.1f %12.1f %12.1f %12.1f\n",
                static_cast<long long>(count), QFileInfo(path).size() / kMiB, ns / 1e6, cpu,
                ns / 1e3 / std::max<qsizetype>(count, 1), reference,
                cpu / std::max(reference, 1e-3), (peak - before.resident) / kMiB,
                (after.resident - before.resident) / kMiB, (after.heap - before.heap) / kMiB,
                (trimmed - before.resident) / kMiB);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FMSettings::defineKeys();
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (QFileInfo(argument).isFile()) {
        printHeader();
        return openAndMeasure(argument, -1) ? 0 : 1;
    }
    const int sources = argc > 1 ? std::max(4, std::atoi(argv[1])) : kDefaultSources;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    printHeader();
    const QString small = dir.filePath(QStringLiteral("small.fm"));
    if (!writeProject(small, 4))
        return 1;
    referenceCpuMs(small);
    for (const int count : {sources / 4, sources / 2, sources}) {
        const QString path = dir.filePath(QStringLiteral("p%1.fm").arg(count));
        if (!writeProject(path, count) || !openAndMeasure(path, count))
            return 1;
    }
    return 0;
}
