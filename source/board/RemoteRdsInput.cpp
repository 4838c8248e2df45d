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
