#pragma once

#include <QtGlobal>

#include <array>

// The commands that wait for their acknowledgement, by their sequence word,
// oldest first, in a table of fixed size: the board thread records and drops
// them without allocating. Commands are never resent, so an entry is only
// there to tell an expected acknowledgement from an unknown one.
class PendingCommands
{
public:
    // Far more than a board thread sends within the acknowledgement time-out
    // (a new project sends each of its 24 programmes three full commands).
    static constexpr int kCapacity = 256;

    // When the table is full the oldest gives way: its acknowledgement, if
    // it still comes, is logged as unknown.
    void insert(quint32 key);
    // False when the key is not waiting.
    bool remove(quint32 key);
    bool contains(quint32 key) const;
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    void clear() { count = 0; }

private:
    int indexOf(quint32 key) const;
    void removeAt(int index);

    std::array<quint32, kCapacity> keys{};
    int count = 0;
};
