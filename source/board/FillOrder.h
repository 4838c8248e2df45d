#pragma once

#include <array>

// The order in which a fill tick offers a board's slots its PCM budget: the
// slot whose buffer runs dry soonest first. When every slot starts empty
// (the board just came online, a project was opened) the budget of a tick
// covers about two slots; served in a fixed turn, a slot given its first
// 1,024 frames (23.2 ms) in a tick that had room for one slot only waits
// 23 ticks for the next, and the smallest delay of the board thread lets
// it run dry. Served by need, every slot is topped up before any is served
// twice, and the least filled slot gains the most from each tick.
class FillOrder
{
public:
    static constexpr int kSlots = 24;

    // heldMs: how long each slot's buffer lasts at its rate; equal slots keep
    // the turn that begins with first (which the caller moves on each tick).
    static std::array<int, kSlots> byNeed(const std::array<double, kSlots>& heldMs, int first);
};
