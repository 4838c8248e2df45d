#pragma once

#include "board/RdsGroup.h"
#include "board/RdsRandom.h"

#include <QByteArray>

struct RDSSource;
struct RdsGroupLine;

// Starts the groups of one channel with its PI, TP and PTY and packs them
// into the 13 bytes that go to the board: checkwords and the bit errors the
// source asks for. Owns the error generator, so each channel has a sequence
// of its own.
class RdsGroupPacker
{
public:
    // source is the encoder's copy, read at every group.
    explicit RdsGroupPacker(const RDSSource& source) : source(source) {}
    RdsGroupPacker(const RdsGroupPacker&) = delete;
    RdsGroupPacker& operator=(const RdsGroupPacker&) = delete;

    // Block A (the PI on stream 0, 0 on the others) and block B's type,
    // version, TP and PTY.
    RdsGroup start(int stream, int type, bool versionB) const;
    // Computes the group's checkwords and packs it.
    void finish(quint8* out, RdsGroup& group);

    static void checkwords(RdsGroup& group);
    void pack(quint8* out, RdsGroup group);
    void injectErrors(RdsGroup& group, qint8 err, quint8 ber, quint8 fix);
    // 13 when the line carried a group, 0 otherwise.
    int packLine(quint8* out, const RdsGroupLine& line);

    void seedRandom(quint32 seed) { random.seed(seed); }

    // A byte of a text as sent, pad past its end; two of them as one block.
    static quint8 textByte(const QByteArray& bytes, int index, quint8 pad)
    {
        return index < bytes.size() ? quint8(bytes.at(index)) : pad;
    }
    static quint16 textBlock(const QByteArray& bytes, int index, quint8 pad)
    {
        return quint16(textByte(bytes, index, pad) << 8 | textByte(bytes, index + 1, pad));
    }

private:
    const RDSSource& source;
    RdsRandom random;
};
