#include "board/RemoteRdsInput.h"

#include "board/FMBoard.h"
#include "board/RdsGroupBytes.h"

bool RemoteRdsInput::queueRemoteGroup(QByteArray& line, int& fillLevel)
{
    sending.store(!line.isEmpty(), std::memory_order_release);
    if (line.isEmpty()) {
        fillLevel = rdsFillLevel();
        return false;
    }
    fillLevel = boardGroups() + queue.count();
    if (queue.isFull()) {
        line = QByteArrayLiteral("full");
        return false;
    }
    if (!channelUsed.load(std::memory_order_relaxed) || !board.isOnline()) {
        line = QByteArrayLiteral("offline");
        return false;
    }
    // Parsed here, packed by the engine as it sends: a group of blocks takes
    // the bit errors its channel's source asks for at that moment.
    const RdsGroupLine group = RdsGroupLine::parse(line);
    if (!group.found()) {
        line = kNoGroupWord;
        return false;
    }
    return queue.put(group);
}

int RemoteRdsInput::rdsFillLevel()
{
    return boardGroups() + (queue.count() & ~1);
}

int RemoteRdsInput::groupsForTick(bool& clientSends) const
{
    // The count before the flag: a client raises its flag before it puts
    // its first group, so a group counted here finds its client's flag up,
    // or down once the client left. Read the other way round, a client that
    // began in between had its first group sent beside one of the engine's,
    // and from then on one group of every pair it sent was left waiting.
    const int waiting = queue.count();
    clientSends = sending.load(std::memory_order_acquire);
    return clientSends ? waiting & ~1 : waiting;
}

void RemoteRdsInput::noteChannel(bool used, int boardRdsFillWords)
{
    channelUsed.store(used, std::memory_order_relaxed);
    boardFillWords.store(boardRdsFillWords, std::memory_order_relaxed);
}

// Two bytes a word.
int RemoteRdsInput::boardGroups() const
{
    return boardFillWords.load(std::memory_order_relaxed) * 2 / RdsGroupBytes::kSize;
}
