/*
 * Starts a channel's groups with their block A and B headers and packs groups into the board's
 * bytes, after damaging them as the source's err, ber and fix settings ask. The group is damaged
 * as a copy, and the fix bits then restore the type, the PI or the checkwords before packing.
 * Lines read ahead go out either as read or through the same packing.
 */
#include "board/RdsGroupPacker.h"

#include "board/RdsGroupBytes.h"
#include "board/RdsGroupLine.h"
#include "settings/RDSSource.h"

#include <QList>
#include <QtMath>

#include <bitset>
#include <cstring>

namespace {

constexpr int kGroupBits = 104;
constexpr int kDataBits = 64;
constexpr quint8 kErrorsOn = 0x80;
constexpr int kOpXor = 0, kOpAnd = 1, kOpOr = 2;
constexpr quint8 kFixCheckwords = 1, kFixType = 2, kFixPi = 4, kFixExactCount = 0x80;
constexpr int kFullRate = 100;
constexpr int kHalfRate = 50;
// 104 bits per group over 100 percent: ber 10 with an exact count asks for round(10.4) = 10 bits.
constexpr double kBitsPerPercent = 1.04;

using Mask = std::bitset<kGroupBits>;

} // namespace

RdsGroup RdsGroupPacker::start(int stream, int type, bool versionB) const
{
    RdsGroup group;
    group.blocks[RdsGroup::A] = stream == 0 ? source.pi : 0;
    // Block B gets the type in bits 12-15, version B in bit 11, TP in bit 10 and PTY in bits 5-9.
    group.blocks[RdsGroup::B] = quint16(type << 12 | (versionB ? 0x0800 : 0) |
                                        (source.tp & 1) << 10 | (source.pty & 31) << 5);
    return group;
}

void RdsGroupPacker::finish(quint8* out, RdsGroup& group)
{
    // Marking every checkword first makes finish overwrite any checkword the caller left in the
    // group.
    group.checks.fill(RdsGroup::kComputeCheckword);
    checkwords(group);
    pack(out, group);
}

void RdsGroupPacker::checkwords(RdsGroup& group)
{
    group.fillCheckwords();
}

void RdsGroupPacker::injectErrors(RdsGroup& group, qint8 err, quint8 ber, quint8 fix)
{
    // The high bit of err switches errors on; its low seven bits choose XOR, AND or OR.
    if (!(quint8(err) & kErrorsOn) || ber == 0)
        return;
    const int operation = quint8(err) & 0x7F;
    if (operation != kOpXor && operation != kOpAnd && operation != kOpOr)
        return;
    const bool andOp = operation == kOpAnd;
    // The mask is drawn for the smaller share and flipped afterwards: ber 80 draws about 20
    // percent of the bits and flips that to about 80.
    const int percent = ber <= kHalfRate ? ber : kFullRate - ber;

    Mask mask;
    if (ber >= kFullRate) {
        // At 100 or more, XOR and OR get a full mask, while AND keeps the empty one and so clears
        // every bit.
        if (!andOp)
            mask.set();
    } else {
        if (fix & kFixExactCount) {
            const int wanted = qRound(percent * kBitsPerPercent);
            // Positions are drawn until that many distinct bits are set, so a repeated position
            // does not lower the count.
            while (int(mask.count()) < wanted)
                mask.set(random.below(kGroupBits));
        } else if (ber == kHalfRate) {
            for (int i = 0; i < kGroupBits; ++i)
                mask[i] = random.next() & 1;
        } else {
            for (int i = 0; i < kGroupBits; ++i)
                mask[i] = percent / 100.0 > random.next() / 32768.0;
        }
        // So that ber is always the share of bits that change.
        if ((ber > kHalfRate) != andOp)
            mask.flip();
    }

    auto apply = [&](quint16 value, quint16 bits) -> quint16 {
        switch (operation) {
        case kOpXor:
            return value ^ bits;
        case kOpAnd:
            return value & bits;
        default:
            return value | bits;
        }
    };
    // Bit i of the mask is bit (103 - i) of the group as sent: the 64 data
    // bits come first, then the four 10-bit checkwords.
    for (int block = 0; block < 4; ++block) {
        quint16 bits = 0;
        for (int b = 0; b < 16; ++b)
            bits |= quint16(mask[block * 16 + b]) << (15 - b);
        group.blocks[block] = apply(group.blocks[block], bits);
        quint16 checkBits = 0;
        for (int b = 0; b < 10; ++b)
            checkBits |= quint16(mask[kDataBits + block * 10 + b]) << (9 - b);
        // Only the ten checkword bits take part, and the result no longer carries the marker for
        // computing.
        group.checks[block] =
            apply(group.checks[block] & RdsGroup::kCheckMask, checkBits) & RdsGroup::kCheckMask;
    }
}

void RdsGroupPacker::pack(quint8* out, RdsGroup group)
{
    const quint16 blockA = group.blocks[RdsGroup::A];
    const quint16 blockB = group.blocks[RdsGroup::B];
    group.fillCheckwords();
    injectErrors(group, qint8(source.err), source.ber, source.fix);
    if ((source.err & kErrorsOn) && source.ber != 0) {
        // Puts back the top five bits of block B, the type and version, as they were before the
        // errors.
        if (source.fix & kFixType)
            group.blocks[RdsGroup::B] =
                quint16((group.blocks[RdsGroup::B] & 0x07FF) | (blockB & 0xF800));
        if (source.fix & kFixPi) {
            group.blocks[RdsGroup::A] = blockA;
            // A version-B group carries the PI in block C as well, so block C is restored with
            // block A.
            if (blockB & 0x0800)
                group.blocks[RdsGroup::C] = blockA;
        }
        // Recomputed after the damage, so the checkwords fit the data as damaged.
        if (source.fix & kFixCheckwords)
            group.computeCheckwords();
    }
    RdsGroupBytes::pack(group, out);
}

int RdsGroupPacker::packLine(quint8* out, const RdsGroupLine& line)
{
    switch (line.form) {
    case RdsGroupLine::Form::Packed:
        // Packed lines go out as read, with no errors added.
        memcpy(out, line.bytes.data(), RdsGroupBytes::kSize);
        return RdsGroupBytes::kSize;
    case RdsGroupLine::Form::Blocks:
        pack(out, line.group);
        return RdsGroupBytes::kSize;
    case RdsGroupLine::Form::None:
        break;
    }
    return 0;
}
