/*
 * The board thread alone writes each figure, with a relaxed load then store, so readers never hold
 * it up. A reset is only a flag: reset() raises it, and the board thread zeroes every figure at
 * its next addTick() or addStatus() before adding. Until then snapshot() and counts() return
 * zeros. Tick spacing also goes into a histogram of 10 µs buckets, from which snapshot() derives
 * the median and the 99th percentile.
 */
#include "board/FillTickStats.h"

#include <algorithm>

// One writer: a load and a store, no read-modify-write the readers would
// have to wait for.
void FillTickStats::add(Figure& figure, qint64 amount)
{
    figure.store(figure.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// Keeps the largest value seen; the compare and the store need no exchange because nothing else
// writes the figure.
void FillTickStats::raise(Figure& figure, qint64 amount)
{
    if (amount > figure.load(std::memory_order_relaxed))
        figure.store(amount, std::memory_order_relaxed);
}

void FillTickStats::addTick(qint64 intervalMicros, int tickBytes, int tickDatagrams)
{
    clearIfAsked();
    add(ticks, 1);
    add(bytes, tickBytes);
    add(datagrams, tickDatagrams);
    raise(maxTickBytes, tickBytes);
    // A negative interval counts the tick and its bytes but stays out of the spacing figures and
    // the histogram.
    if (intervalMicros < 0)
        return;
    add(intervals, 1);
    raise(maxInterval, intervalMicros);
    // For example, 1,234 µs falls in bucket 123, and 80,000 µs would be bucket 8,000, which is
    // clamped to the last one, 4,999.
    const qint64 bucket = std::min<qint64>(intervalMicros / kBucketMicros, kBuckets - 1);
    add(histogram[size_t(bucket)], 1);
}

void FillTickStats::addStatus(int underrunSlots, int overflowSlots)
{
    clearIfAsked();
    add(statusReplies, 1);
    add(pcmUnderruns, underrunSlots);
    add(pcmOverflows, overflowSlots);
}

void FillTickStats::reset()
{
    resetAsked.store(true, std::memory_order_release);
}

void FillTickStats::clearIfAsked()
{
    if (!resetAsked.load(std::memory_order_acquire))
        return;
    for (Figure* figure : {&ticks, &intervals, &bytes, &datagrams, &maxTickBytes, &pcmUnderruns,
                           &pcmOverflows, &statusReplies, &maxInterval})
        figure->store(0, std::memory_order_relaxed);
    for (Figure& bucket : histogram)
        bucket.store(0, std::memory_order_relaxed);
    // Lowered only after every figure is zero, with release, so a reader that sees it lowered sees
    // the zeros or later values.
    resetAsked.store(false, std::memory_order_release);
}

double FillTickStats::quantile(double share, qint64 count) const
{
    if (count == 0)
        return 0.0;
    // The rank of the wanted tick, rounded and at least 1: a share of 0.99 of 200 gives 198, and
    // 0.5 of 1 gives 1.
    const qint64 wanted = std::max<qint64>(1, qint64(share * double(count) + 0.5));
    qint64 seen = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
        seen += read(histogram[size_t(bucket)]);
        // Answers with the bucket's middle: bucket 123 gives 1,235 µs.
        if (seen >= wanted)
            return (bucket + 0.5) * kBucketMicros;
    }
    // The buckets can sum to less than count when a read falls between a tick's interval count and
    // its bucket; the longest spacing then stands in.
    return double(read(maxInterval));
}

FillTickStats::Snapshot FillTickStats::snapshot() const
{
    Snapshot s;
    if (resetAsked.load(std::memory_order_acquire))
        return s;
    s.ticks = read(ticks);
    s.bytes = read(bytes);
    s.datagrams = read(datagrams);
    s.maxTickBytes = int(read(maxTickBytes));
    s.pcmUnderruns = read(pcmUnderruns);
    s.pcmOverflows = read(pcmOverflows);
    s.statusReplies = read(statusReplies);
    const qint64 count = read(intervals);
    s.p50Micros = quantile(0.5, count);
    s.p99Micros = quantile(0.99, count);
    s.maxMicros = double(read(maxInterval));
    return s;
}

FillTickStats::Counts FillTickStats::counts() const
{
    if (resetAsked.load(std::memory_order_acquire))
        return {};
    return Counts{read(ticks), read(datagrams), read(maxInterval)};
}
