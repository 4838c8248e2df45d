#pragma once

#include <array>

// The order in which a fill tick offers a board's slots its PCM budget.
// When every slot starts empty (the board just came online, a project was
// opened) the budget of a tick covers about two slots, and once playing, the
// 24 slots take nearly all of it: started all at once with a first 1,024
// frames (23.2 ms) each, the first ones are down to a few milliseconds before
// the budget comes round to them again, and a tick that comes late lets them
// run dry. So a slot that plays and holds less than the start level goes
// first, the least filled first; a slot that holds nothing is started only
// when those have been served, and then the others by need. A slot thus
// starts only when the budget can bring it to the start level at once, and
// no slot that reached it is left to fall far below it while others start.
class FillOrder
{
public:
    static constexpr int kSlots = 24;
    // What a slot holds before the next one starts: enough to ride out a
    // fill tick held up by twice the longest stall seen on a busy machine.
    static constexpr double kStartMs = 50.0;

    struct Order
    {
        std::array<int, kSlots> sequence{};
        // The first this many slots hold less than the start level.
        int starting = 0;
    };

    // heldMs: how long each slot's buffer lasts at its rate; equal slots keep
    // the turn that begins with first (which the caller moves on each tick).
    static Order byNeed(const std::array<double, kSlots>& heldMs, int first);
};
