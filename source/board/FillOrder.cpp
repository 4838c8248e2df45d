#include "board/FillOrder.h"

#include <cstddef>

std::array<int, FillOrder::kSlots> FillOrder::byNeed(const std::array<double, kSlots>& heldMs,
                                                     int first)
{
    std::array<int, kSlots> order{};
    for (int n = 0; n < kSlots; ++n)
        order[size_t(n)] = (first + n) % kSlots;
    // An insertion sort, stable as std::stable_sort, which would take a
    // buffer from the allocator on every fill tick: its arena lock may be
    // held by an ordinary thread that does not run while this one waits.
    for (size_t n = 1; n < order.size(); ++n) {
        const int slot = order[n];
        size_t at = n;
        for (; at > 0 && heldMs[size_t(slot)] < heldMs[size_t(order[at - 1])]; --at)
            order[at] = order[at - 1];
        order[at] = slot;
    }
    return order;
}
