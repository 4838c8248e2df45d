#include "board/FillOrder.h"

#include <algorithm>

std::array<int, FillOrder::kSlots> FillOrder::byNeed(const std::array<double, kSlots>& heldMs,
                                                     int first)
{
    std::array<int, kSlots> order{};
    for (int n = 0; n < kSlots; ++n)
        order[size_t(n)] = (first + n) % kSlots;
    // std::stable_sort takes a buffer from the heap on every call, and this
    // runs on every fill tick of a board thread: the turn is the second key.
    const auto turn = [first](int slot) { return (slot - first + kSlots) % kSlots; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const double heldA = heldMs[size_t(a)];
        const double heldB = heldMs[size_t(b)];
        return heldA < heldB || (heldA == heldB && turn(a) < turn(b));
    });
    return order;
}
