/*
 * Turns one text line into an RdsGroupLine by trying, at each word in turn, the packed 26-digit
 * form, then a status word with four blocks, then the plain block forms; the first form that reads
 * returns. The packed and status forms give the final bytes here. The plain forms fill only group,
 * with its checkwords computed, so the source's errors are added when the line is sent.
 */
#include "board/RdsGroupLine.h"

#include <QList>

#include <cctype>
#include <cstring>

namespace {

constexpr int kPackedHexChars = 26;
constexpr int kBlockHexChars = 4;
constexpr int kByteHexChars = 2;
constexpr int kBlocksHexChars = 16;
constexpr int kBytesForm = 8;

// Both the base-16 parse and the per-character digit check must pass, and the value must fit 16
// bits; empty text fails the parse.
bool readHex(const QByteArray& text, quint16* value)
{
    bool ok = false;
    const uint parsed = text.toUInt(&ok, 16);
    for (const char c : text) {
        if (!isxdigit(uchar(c)))
            return false;
    }
    *value = quint16(parsed);
    return ok && parsed <= 0xFFFF;
}

bool readBlocks(const QList<QByteArray>& parts, RdsGroup* group)
{
    for (int i = 0; i < 4; ++i) {
        if (!readHex(parts[i], &group->blocks[i]))
            return false;
    }
    return true;
}

// Block 0 is judged by the top nibble and block 3 by the lowest, each against 0xA plus the block:
// 0xABCD marks all four good, 0xAB0D marks block C bad.
bool statusGood(quint16 status, int block)
{
    const int shift = 12 - 4 * block;
    return ((status >> shift) & 0xF) == 0xA + block;
}

// 26 hex digits: the 13 bytes as they go to the board.
bool readPacked(const QByteArray& token, RdsGroupLine* line)
{
    for (const char c : token) {
        if (!isxdigit(uchar(c)))
            return false;
    }
    // The digit check above is needed because fromHex skips characters that are not hex digits.
    const QByteArray bytes = QByteArray::fromHex(token);
    if (bytes.size() != RdsGroupBytes::kSize)
        return false;
    memcpy(line->bytes.data(), bytes.constData(), RdsGroupBytes::kSize);
    line->form = RdsGroupLine::Form::Packed;
    return true;
}

// A status word and four blocks: a block whose status nibble is not good
// goes out with a broken checkword.
bool readWithStatus(const QList<QByteArray>& tokens, int i, RdsGroupLine* line)
{
    for (int k = 1; k <= 4; ++k) {
        if (tokens[i + k].size() != kBlockHexChars)
            return false;
    }
    quint16 status = 0;
    RdsGroup group;
    if (!readHex(tokens[i], &status) || !readBlocks(tokens.mid(i + 1, 4), &group))
        return false;
    group.computeCheckwords();
    for (int block = 0; block < 4; ++block) {
        // Flipping all ten bits makes the sent checkword always differ from the right one.
        if (!statusGood(status, block))
            group.checks[block] ^= RdsGroup::kCheckMask;
    }
    RdsGroupBytes::pack(group, line->bytes.data());
    line->form = RdsGroupLine::Form::Packed;
    return true;
}

// Four blocks as words, eight bytes as words, or 16 digits in one word.
bool readPlainBlocks(const QList<QByteArray>& tokens, int i, RdsGroupLine* line)
{
    const QByteArray& token = tokens[i];
    const int behind = int(tokens.size()) - i - 1;
    RdsGroup group;
    bool read = false;
    // Four-digit words need three more behind this one, and two-digit words need eight in all from
    // this one; any other word of sixteen or more digits is cut into four blocks.
    if (token.size() == kBlockHexChars && behind >= 3) {
        read = readBlocks(tokens.mid(i, 4), &group);
    } else if (token.size() == kByteHexChars && behind + 1 > 7) {
        read = true;
        for (int k = 0; k < kBytesForm && read; ++k) {
            quint16 byte = 0;
            read = tokens[i + k].size() <= kByteHexChars && readHex(tokens[i + k], &byte);
            // Bytes shift in from the right: "12 34" gives block A 0x1234.
            group.blocks[k / 2] = quint16(group.blocks[k / 2] << 8 | byte);
        }
    } else if (token.size() >= kBlocksHexChars) {
        QList<QByteArray> parts;
        for (int k = 0; k < 4; ++k)
            parts.append(token.mid(k * kBlockHexChars, kBlockHexChars));
        read = readBlocks(parts, &group);
    }
    if (!read)
        return false;
    group.computeCheckwords();
    line->group = group;
    line->form = RdsGroupLine::Form::Blocks;
    return true;
}

} // namespace

RdsGroupLine RdsGroupLine::parse(const QByteArray& text)
{
    RdsGroupLine line;
    const QList<QByteArray> tokens = text.simplified().split(' ');
    if (tokens.isEmpty() || tokens[0].isEmpty() || tokens[0].startsWith('#'))
        return line;
    for (int i = 0; i < tokens.size(); ++i) {
        const QByteArray& token = tokens[i];
        const int behind = int(tokens.size()) - i - 1;
        if (token.size() == kPackedHexChars) {
            if (readPacked(token, &line))
                return line;
            continue;
        }
        // Five four-digit words read as a status and four blocks; four such words leave only three
        // behind the first, so they read as plain blocks.
        if (token.size() == kBlockHexChars && behind >= 4 && readWithStatus(tokens, i, &line))
            return line;
        if (readPlainBlocks(tokens, i, &line))
            return line;
    }
    return line;
}
