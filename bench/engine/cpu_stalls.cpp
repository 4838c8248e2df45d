// cpu_stalls SECONDS [LATE_MS]: how long the machine itself holds a
// real-time thread off each CPU. One thread per CPU, pinned to it, with
// real-time scheduling (SCHED_FIFO 1: above every ordinary thread, below
// the board threads and the emulator), wakes every millisecond on
// CLOCK_MONOTONIC for SECONDS. Every wake-up later than LATE_MS (default 15)
// is printed the moment it happens, with its CPU and the moment it was due
// (CLOCK_MONOTONIC seconds, the clock of the emulator's trace and of perf),
// and at the end each CPU's latest. Nothing in such a thread waits for
// anything but its timer, so a late wake-up is the machine's: a virtual CPU
// the host did not run, or the kernel's own work. Needs root for the
// real-time policy.
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr long kTickNs = 1000 * 1000;
constexpr long kNsPerSecond = 1000 * 1000 * 1000;

double seconds(const timespec& t)
{
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double nowSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return seconds(now);
}

void advance(timespec& t, long ns)
{
    t.tv_nsec += ns;
    while (t.tv_nsec >= kNsPerSecond) {
        t.tv_nsec -= kNsPerSecond;
        ++t.tv_sec;
    }
}

bool pinAndRaise(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_param param{};
    param.sched_priority = 1;
    const int pinned = pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    const int raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (pinned == 0 && raised == 0)
        return true;
    std::fprintf(stderr, "cpu %d: %s\n", cpu, std::strerror(pinned ? pinned : raised));
    return false;
}

// Ticks until the end; returns the latest wake-up in milliseconds.
double watch(int cpu, double endAt, double reportMs)
{
    if (!pinAndRaise(cpu))
        return -1.0;
    double latestMs = 0.0;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (nowSeconds() < endAt) {
        advance(due, kTickNs);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        const double lateMs = (nowSeconds() - seconds(due)) * 1000.0;
        if (lateMs > latestMs)
            latestMs = lateMs;
        if (lateMs > reportMs) {
            std::printf("cpu %d late %.1f ms, due at %.3f s\n", cpu, lateMs, seconds(due));
            std::fflush(stdout);
        }
        // After a late wake-up the schedule starts again from now, so one
        // stall is one line, not one per missed tick.
        if (lateMs > 1.0)
            clock_gettime(CLOCK_MONOTONIC, &due);
    }
    return latestMs;
}

} // namespace

int main(int argc, char* argv[])
{
    const int runSeconds = argc > 1 ? std::atoi(argv[1]) : 0;
    const double reportMs = argc > 2 ? std::atof(argv[2]) : 15.0;
    if (runSeconds <= 0 || reportMs <= 0.0) {
        std::fprintf(stderr, "usage: cpu_stalls SECONDS [LATE_MS]\n");
        return 2;
    }
    const int cpus = int(sysconf(_SC_NPROCESSORS_ONLN));
    const double endAt = nowSeconds() + runSeconds;
    std::vector<double> latest(size_t(cpus), 0.0);
    std::vector<std::thread> threads;
    for (int cpu = 0; cpu < cpus; ++cpu)
        threads.emplace_back([&, cpu] { latest[size_t(cpu)] = watch(cpu, endAt, reportMs); });
    for (std::thread& thread : threads)
        thread.join();
    std::printf("latest wake-up per CPU, ms:");
    for (const double ms : latest)
        std::printf(" %.1f", ms);
    std::printf("\n");
    return 0;
}
