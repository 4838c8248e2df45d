#include "board/FillOrder.h"

#include <cstddef>

namespace {

// Playing below the start level, then empty, then the rest.
int rank(double heldMs)
{
    if (heldMs >= FillOrder::kStartMs)
        return 2;
    return heldMs > 0.0 ? 0 : 1;
}

} // namespace

FillOrder::Order FillOrder::byNeed(const std::array<double, kSlots>& heldMs, int first)
{
    Order order;
    std::array<int, kSlots>& sequence = order.sequence;
    for (int n = 0; n < kSlots; ++n)
        sequence[size_t(n)] = (first + n) % kSlots;
    const auto before = [&](int a, int b) {
        const double heldA = heldMs[size_t(a)];
        const double heldB = heldMs[size_t(b)];
        const int rankA = rank(heldA);
        const int rankB = rank(heldB);
        return rankA != rankB ? rankA < rankB : heldA < heldB;
    };
    // An insertion sort, stable as std::stable_sort, which would take a
    // buffer from the allocator on every fill tick: the tick keeps clear of
    // the allocator, which may have to wait for the kernel's memory map.
    for (size_t n = 1; n < sequence.size(); ++n) {
        const int slot = sequence[n];
        size_t at = n;
        for (; at > 0 && before(slot, sequence[at - 1]); --at)
            sequence[at] = sequence[at - 1];
        sequence[at] = slot;
    }
    for (const int slot : sequence) {
        if (heldMs[size_t(slot)] >= kStartMs)
            break;
        ++order.starting;
    }
    return order;
}
