#pragma once

// A thread started by a board thread inherits its real-time policy (or its
// raised nice value) and would then take the CPU from the board threads for
// ordinary work: reading files, decoding songs. Each such thread puts
// itself back first thing. Here, below every library that starts one.
class OrdinaryScheduling
{
public:
    // For the calling thread: ordinary scheduling at the process's nice
    // value. Lowering a priority needs no right.
    static void applyToCurrentThread();
};
