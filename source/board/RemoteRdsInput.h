#pragma once

#include "board/RDSInput.h"
#include "board/RdsGroupLine.h"
#include "settings/ValueRing.h"

#include <atomic>

class FMBoard;

// What a channel's RDS data port shares with its programme engine. The
// port's thread hands in the lines it reads and answers with the fill level;
// the board thread takes the groups and notes, on every fill tick, what
// those answers are made of. Neither side waits for the other, takes a lock
// or allocates.
//
// The groups wait for the fill tick in a ring, oldest out first. A full
// ring refuses the newest group, which the port answers with "full";
// nothing queued is ever overwritten, so the groups go on air in the order
// the client sent them.
class RemoteRdsInput final : public RDSInput
{
public:
    static constexpr quint32 kQueuedGroups = 128;

    // board answers whether it is online, from any thread.
    explicit RemoteRdsInput(const FMBoard& board) : board(board) {}
    ~RemoteRdsInput() = default;

    // --- the port's thread
    bool queueRemoteGroup(QByteArray& line, int& fillLevel) override;
    int rdsFillLevel() override;
    int queued() const { return queue.count(); }

    // --- the board thread
    // How many queued groups this fill tick may send, counted once a tick:
    // groups put later wait for the next. clientSends tells whether a
    // client still sends: the engine's own groups wait meanwhile, and the
    // count is even, as the board takes groups in pairs and a client's
    // group never goes out beside one of the engine's.
    int groupsForTick(bool& clientSends) const;
    // The oldest group into line, and dropped; false when none waits.
    bool take(RdsGroupLine& line) { return queue.take(line); }
    void noteChannel(bool used, int boardRdsFillWords);

private:
    int boardGroups() const;

    const FMBoard& board;
    ValueRing<RdsGroupLine, kQueuedGroups> queue;
    std::atomic<bool> sending{false};
    std::atomic<bool> channelUsed{false};
    std::atomic<int> boardFillWords{0};
};
