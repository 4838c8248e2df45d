#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>

// What one board thread has streamed: bytes and datagrams written, the
// largest byte count of one fill tick, the spacing of the fill ticks, and the
// PCM underruns and overflows the board reported (slots flagged per reply).
// Written by the board thread alone, read by anyone (the benchmark, the
// tests) through snapshot(). No lock: the board thread must never wait for a
// reader, so every figure is an atomic of its own and a snapshot taken
// during a tick may mix that tick's figures with the one before.
class FillTickStats
{
public:
    static constexpr int kBucketMicros = 10;
    static constexpr int kBuckets = 5000; // up to 50 ms apart, the rest in the last

    struct Snapshot
    {
        qint64 ticks = 0;
        qint64 bytes = 0;
        qint64 datagrams = 0;
        int maxTickBytes = 0;
        qint64 pcmUnderruns = 0;
        qint64 pcmOverflows = 0;
        qint64 statusReplies = 0;
        // Spacing of successive fill ticks, microseconds.
        double p50Micros = 0.0;
        double p99Micros = 0.0;
        double maxMicros = 0.0;
    };

    // Fill ticks and datagrams so far, and the longest spacing, without the
    // work of a snapshot.
    struct Counts
    {
        qint64 ticks = 0;
        qint64 datagrams = 0;
        qint64 longestMicros = 0;
    };

    // Board thread.
    void addTick(qint64 intervalMicros, int bytes, int datagrams);
    void addStatus(int underrunSlots, int overflowSlots);
    // Any thread: the board thread clears the figures before it adds the
    // next; until then they read as cleared.
    void reset();
    Snapshot snapshot() const;
    Counts counts() const;

private:
    using Figure = std::atomic<qint64>;

    void clearIfAsked();
    double quantile(double share, qint64 count) const;
    static qint64 read(const Figure& figure) { return figure.load(std::memory_order_relaxed); }
    static void add(Figure& figure, qint64 amount);
    static void raise(Figure& figure, qint64 amount);

    std::atomic<bool> resetAsked{false};
    Figure ticks{0};
    Figure intervals{0};
    Figure bytes{0};
    Figure datagrams{0};
    Figure maxTickBytes{0};
    Figure pcmUnderruns{0};
    Figure pcmOverflows{0};
    Figure statusReplies{0};
    Figure maxInterval{0};
    std::array<Figure, kBuckets> histogram{};
};
