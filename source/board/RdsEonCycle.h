#pragma once

#include <QList>

struct EON;
struct RDSSource;
class RdsGroupPacker;

// The other networks of one channel on air: which entry and which of its
// items (PS, linkage, PTY and TA, alternative frequencies) 14A sends next,
// and the 14B groups of a TA burst.
class RdsEonCycle
{
public:
    // source is the encoder's copy; groups go out through packer.
    RdsEonCycle(const RDSSource& source, RdsGroupPacker& packer);
    RdsEonCycle(const RdsEonCycle&) = delete;
    RdsEonCycle& operator=(const RdsEonCycle&) = delete;

    void reset();
    // Before the encoder takes a new source: the cycle goes on at the first
    // entry that changed, or from the top when entries came or went.
    void sourceChanging(const QList<EON>& next);
    // The cycle goes on at the start of this entry.
    void restartAt(int entry);
    // The entry the cycle is at, none when it lies outside the list or is
    // a row kept off the air.
    const EON* current() const;
    // Whether any entry of the list goes out: a row that did not read whole
    // is kept in its place, unsent.
    static bool anySent(const QList<EON>& entries);

    // false when there is no entry to send: the caller sends 15B instead.
    bool buildGroup14A(quint8* out, int stream);
    bool buildBurstGroup(quint8* out);

private:
    // The first entry from index on, past the end back to the top, that
    // goes out; -1 for none.
    int nextSent(int from) const;
    // The first of the entry's alternatives from k on that has a code on
    // air; the list's size for none. A field of the file that did not read
    // as a frequency is kept in the list, unsent, and takes no group.
    static int nextSentAf(const EON& entry, int k);

    const RDSSource& source;
    RdsGroupPacker& packer;
    qint32 index = 0;
    qint32 step = 0;
};
