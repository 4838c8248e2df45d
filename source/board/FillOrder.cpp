#include "board/FillOrder.h"

#include <algorithm>

std::array<int, FillOrder::kSlots> FillOrder::byNeed(const std::array<double, kSlots>& heldMs,
                                                     int first)
{
    std::array<int, kSlots> order{};
    for (int n = 0; n < kSlots; ++n)
        order[size_t(n)] = (first + n) % kSlots;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return heldMs[size_t(a)] < heldMs[size_t(b)]; });
    return order;
}
