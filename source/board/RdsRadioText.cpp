/*
 * Builds the RadioText (type 2), eRT and RT+ groups of each stream from the source, with one
 * cursor per stream for segments, text choice and flags. The RadioText on air comes either from
 * the source forms given to sourceChanged or, when song tags are on and present, from the tag
 * templates. These are rebuilt only when a group asks after exchangeTags has marked them stale.
 * Each change of the bytes raises a counter that flips the A/B flag. RT+ positions come from
 * running the same text through markers, escapes and character conversion, so they match what is
 * sent.
 */
#include "board/RdsRadioText.h"

#include "board/RdsAirText.h"
#include "board/RdsGroupPacker.h"
#include "board/RdsText.h"

namespace {

// 16 segments of four bytes in 2A, or of two in 2B, cover 64 or 32 bytes; eRT has 32 segments of
// four bytes.
constexpr int kRtSegments = 16;
constexpr int kErtSegments = 32;
constexpr int kMaxRtPlusTemplates = 16;
constexpr int kRtPlusFieldMask = 63;
// The largest length that the second RT+ tag's five-bit field holds; the first tag's field has six
// bits.
constexpr int kRtPlusShortLength = 31;
constexpr quint16 kRtPlusOnErt = 1 << 13; // rtbit: the tags describe the eRT text
// Noncharacters, never sent: they bracket tag values while positions are found.
constexpr char16_t kTagOpen = 0xFDD0; // + template index
constexpr char16_t kTagClose = 0xFDEF;
constexpr quint8 kTagsFromSong = 8; // rtitm bit 3

// RT+ content types that take a song tag of this name; any other type keeps its template text.
QString tagNameOf(int contentType)
{
    switch (contentType) {
    case 1:
        return QStringLiteral("Title");
    case 2:
        return QStringLiteral("Album");
    case 3:
        return QStringLiteral("Tracknumber");
    case 4:
        return QStringLiteral("Artist");
    case 10:
        return QStringLiteral("Comment");
    case 11:
        return QStringLiteral("Genre");
    default:
        return QString();
    }
}

// Rounds up to a multiple of step: 5 with 16 gives 16, and 32 stays 32.
int nextMultiple(quint32 value, int step)
{
    return int((value + step - 1) / step * step);
}

} // namespace

RdsRadioText::RdsRadioText(const RDSSource& source, RdsGroupPacker& packer)
    : source(source), packer(packer)
{
}

void RdsRadioText::reset()
{
    cursors = {};
    rtPlusIndex = 0;
    itemToggle = 0;
    tags.clear();
    airTexts = {};
    // Starts from the texts a default source would send.
    sourceTexts = RdsAirForms::of(RDSSource()).radioText;
}

namespace {

QByteArrayView textOf(const RdsAirText::Bytes& air)
{
    return QByteArrayView(air.bytes.constData(),
                          std::min(air.bytes.size(), qsizetype(air.textSize)));
}

} // namespace

void RdsRadioText::sourceChanged(const RdsAirForms& air)
{
    // The song's tags go with the source: the new texts go out as made.
    for (size_t which = 0; which < airTexts.size(); ++which) {
        AirText& text = airTexts[which];
        // The counter rises only when the bytes differ, so an unchanged text keeps its A/B flag.
        if (textOf(air.radioText[which]) != textOf(lastAirText(int(which))))
            ++text.change;
        text.fromTags = false;
        text.stale = false;
    }
    sourceTexts = air.radioText;
    for (Cursor& cursor : cursors) {
        cursor.rtSegment[0] = 0;
        cursor.rtIndex = 0;
        cursor.ertSegment = 0;
        cursor.ertIndex = 0;
    }
    // The UTF-8 flag of the eRT announcement follows the codec the texts go
    // out in: the codec may change remotely or in a file without anyone
    // touching ertb.
    ertAnnounced = quint16((source.ertb & ~kErtUtf8Flag) | (air.ertUtf8 ? kErtUtf8Flag : 0));
    if (!tags.isEmpty()) {
        tags.clear();
        // Tags that were on air are cleared, and the item toggle flips to mark a new item.
        itemToggle ^= 1;
    }
}

void RdsRadioText::exchangeTags(TagMap& next)
{
    if (next == tags)
        return;
    // The caller gets the old tags back in next; the texts are only marked stale and are rebuilt
    // when a group next asks for them.
    tags.swap(next);
    itemToggle ^= 1;
    for (AirText& text : airTexts)
        text.stale = true;
}

bool RdsRadioText::songTagsFill() const
{
    return (source.rtitm & kTagsFromSong) && !tags.isEmpty();
}

const RdsAirText::Bytes& RdsRadioText::lastAirText(int which) const
{
    const AirText& text = airTexts[size_t(which)];
    return text.fromTags ? text.air : sourceTexts[size_t(which)];
}

const RdsAirText::Bytes& RdsRadioText::airText(int which)
{
    AirText& memo = airTexts[size_t(which)];
    if (!memo.stale)
        return lastAirText(which);
    memo.stale = false;
    if (!songTagsFill()) {
        if (textOf(sourceTexts[size_t(which)]) != textOf(lastAirText(which)))
            ++memo.change;
        memo.fromTags = false;
        return sourceTexts[size_t(which)];
    }
    // Made from the tag templates with the song tags put in; the counter rises only when the new
    // bytes differ from those last on air.
    RdsAirText::Bytes made = RdsAirText::radioText(source, which, tagTexts());
    if (textOf(made) != textOf(lastAirText(which)))
        ++memo.change;
    memo.air = std::move(made);
    memo.fromTags = true;
    return memo.air;
}

QByteArray RdsRadioText::toRdsCharset(const QString& text, const QList<int>& escapes,
                                      bool byteOrderMark) const
{
    return RdsText::toRdsCharset(text, escapes, source.crt, byteOrderMark);
}

QString RdsRadioText::substituteTags(const RDSSource& source, const TagMap& tags, const RTag& tag)
{
    const QString name = tagNameOf(tag.type);
    if ((source.rtitm & kTagsFromSong) && !tags.isEmpty() && !name.isEmpty()) {
        // A content type that has no value in the song tags gives an empty value.
        QString value = tags.value(name);
        // A '#' in a song tag is text, not the start of an escape.
        value.replace(u'#', QChar(0x00A7));
        return value;
    }
    return tag.text;
}

QMap<int, QString> RdsRadioText::tagTexts(const RDSSource& source, const TagMap& tags)
{
    QMap<int, QString> texts;
    // A tag row that did not read whole keeps its number, and nothing of it
    // goes out.
    for (int i = 0; i < int(source.rttag.size()); ++i)
        texts.insert(i, source.rttag[i].held() ? QString()
                                               : substituteTags(source, tags, source.rttag[i]));
    return texts;
}

QList<int> RdsRadioText::expandTemplates(QString& text, int maxDigits) const
{
    // Tag markers are replaced only when the text holds a '$'; escapes are always decoded.
    if (text.contains(QLatin1Char('$')))
        RdsText::replaceTagMarkers(text, tagTexts());
    return RdsText::decodeEscapes(text, maxDigits);
}

void RdsRadioText::buildGroup2A(quint8* out, int stream)
{
    Cursor& cursor = cursors[stream];
    bool versionB = source.rtxg == 1;
    int which = 0;
    quint32* segment = &cursor.rtSegment[0];
    quint8 endChar = source.enda;

    // rtxg 0 sends text A or B in 2A by the repeat counts, and 1 does the same in 2B. rtxg 2
    // alternates group by group between 2A with text A and 2B with text B, each with its own
    // segment count. At each pass start the pass count decides: with rpa 2, segments 0 and 16 go
    // on and segment 32 restarts at 0 and switches, so A goes out twice. A text with 0 repeats
    // switches at once unless the other also has 0.
    if (source.rtxg <= 1) {
        if ((*segment % kRtSegments) == 0) {
            const int current = cursor.rtIndex & 1;
            const int repeats = current ? source.rpb : source.rpa;
            const int otherRepeats = current ? source.rpa : source.rpb;
            if (((*segment >> 4) + 1) % (repeats + 1) == 0) {
                *segment = 0;
                if (otherRepeats != 0)
                    ++cursor.rtIndex;
            }
        }
        which = cursor.rtIndex & 1;
    } else if (source.rtxg == 2) {
        which = cursor.rtAlternate++ & 1;
        versionB = which == 1;
        segment = &cursor.rtSegment[which];
        cursor.rtIndex = 0;
    }
    if (source.rtxg <= 2)
        endChar = which ? source.endb : source.enda;

    const RdsAirText::Bytes& air = airText(which);
    const QByteArray& bytes = air.bytes;
    // Each cursor notes the last change it saw; a new one flips the A/B bit when rtxt bit 4 is
    // set.
    if (cursor.rtSeen[size_t(which)] != airTexts[size_t(which)].change) {
        cursor.rtSeen[size_t(which)] = airTexts[size_t(which)].change;
        if (source.rtxt & 16)
            cursor.rtFlags ^= 16;
    }

    // The low four bits address the segment; the bits above them count passes for the repeats.
    const int address = int(*segment & 15);
    ++*segment;
    RdsGroup group = packer.start(stream, 2, versionB);
    const int width = versionB ? 2 : 4;
    const int first = address * width;
    if (versionB) {
        group.blocks[RdsGroup::C] = source.pi;
        group.blocks[RdsGroup::D] = RdsGroupPacker::textBlock(bytes, first, endChar);
    } else {
        group.blocks[RdsGroup::C] = RdsGroupPacker::textBlock(bytes, first, endChar);
        group.blocks[RdsGroup::D] = RdsGroupPacker::textBlock(bytes, first + 2, endChar);
    }
    // The air bytes end with the segment that carries the text's last byte
    // (or its end character).
    if (first + width >= bytes.size() && (*segment % kRtSegments) != 0)
        *segment = quint32(nextMultiple(*segment, kRtSegments));
    // Bit 4 is the A/B flag, and the low four bits are the segment address.
    group.blocks[RdsGroup::B] |= quint16((cursor.rtFlags & 16) | address);
    packer.finish(out, group);
}

// The tags point into the text exactly as it goes on air: the text passes
// the same markers, escapes and character conversion as its own group, with
// each tag value bracketed by noncharacters (which no escape can join) so its
// place can be found afterwards. RadioText positions count its bytes, eRT
// positions its characters.
QList<RdsRadioText::RtPlusTag> RdsRadioText::rtPlusTags(const QString& text, bool enhanced) const
{
    QMap<int, QString> values;
    for (int i = 0; i < int(source.rttag.size()); ++i) {
        // Held rows, and rows from 16 on, get no brackets, so they yield no tag.
        if (source.rttag[i].held()) {
            values.insert(i, QString());
            continue;
        }
        const QString value = substituteTags(source.rttag[i]);
        values.insert(i, i < kMaxRtPlusTemplates
                             ? QChar(char16_t(kTagOpen + i)) + value + QChar(kTagClose)
                             : value);
    }
    QString marked = text;
    RdsText::replaceTagMarkers(marked, values);
    RdsText::decodeEscapes(marked,
                           enhanced ? RdsText::kLongEscapeDigits : RdsText::kShortEscapeDigits);

    // The byte order mark, when rtxt bit 3 asks for it, counts in the text before a tag but not in
    // the tag's own length.
    const auto size = [&](const QString& part, bool withMark) {
        if (enhanced)
            return int(part.size());
        return int(toRdsCharset(part, {}, withMark && (source.rtxt & 8)).size());
    };
    QList<RtPlusTag> found;
    QList<int> open; // indexes into found, innermost last
    QString plain;
    for (const QChar c : std::as_const(marked)) {
        const char16_t code = c.unicode();
        // The open index is pushed so that nested tags close innermost first; start holds a
        // character count until the close converts it.
        if (code >= kTagOpen && code < kTagOpen + kMaxRtPlusTemplates) {
            open.append(int(found.size()));
            found.append({source.rttag[code - kTagOpen].type, int(plain.size()), 0});
        } else if (code == kTagClose && !open.isEmpty()) {
            RtPlusTag& tag = found[open.takeLast()];
            const QString value = plain.mid(tag.start);
            const int length = size(value, false);
            // Measuring the whole text so far in bytes and taking off the value's bytes gives the
            // tag's byte start, even after multi-byte characters.
            tag.start = size(plain, true) - length;
            tag.length = length;
        } else {
            plain.append(c);
        }
    }
    QList<RtPlusTag> tags;
    for (RtPlusTag tag : std::as_const(found)) {
        // An empty item would need a length field of -1: send no tag for it.
        if (tag.length == 0)
            continue;
        // The fields carry length minus one and start, each cut to six bits; a tag that never
        // closed also keeps length 0 and is dropped above.
        tag.length = (tag.length - 1) & kRtPlusFieldMask;
        tag.start &= kRtPlusFieldMask;
        tags.append(tag);
    }
    return tags;
}

void RdsRadioText::buildRtPlusGroup(quint8* out, int stream)
{
    const Cursor& cursor = cursors[stream];
    RdsGroup group = packer.start(stream, source.rtgrp & 15, false);
    if (!(source.rtitm & 2))
        itemToggle = (source.rtitm >> 2) & 1;
    // Bit 4 carries the item toggle, and bit 3 the item-running bit from rtitm bit 0.
    group.blocks[RdsGroup::B] |= quint16((itemToggle & 1) << 4 | (source.rtitm & 1) << 3);
    if (source.rttag.isEmpty()) {
        packer.finish(out, group);
        return;
    }
    const bool enhanced = source.rtbit & kRtPlusOnErt;
    // Tags are found in the text that this stream's cursor is sending now.
    const QString& text = enhanced ? ((cursor.ertIndex & 1) ? source.rtd : source.rtc)
                                   : ((cursor.rtIndex & 1) ? source.rtb : source.rta);
    const QList<RtPlusTag> found = rtPlusTags(text, enhanced);
    // rtPlusIndex is shared by all streams and steps two tags per group: with three tags, the
    // groups send 0 and 1, then 2 with no listed tag beside it, then start again at 0.
    if (rtPlusIndex >= quint32(found.size()))
        rtPlusIndex = 0;
    RtPlusTag first = rtPlusIndex < quint32(found.size()) ? found[rtPlusIndex] : RtPlusTag();
    RtPlusTag second =
        rtPlusIndex + 1 < quint32(found.size()) ? found[rtPlusIndex + 1] : RtPlusTag();
    rtPlusIndex += 2;
    // Only the first tag has a six-bit length field.
    if (second.length > kRtPlusShortLength && first.length <= kRtPlusShortLength)
        std::swap(first, second);
    // The six-bit types are split. The first tag's top three bits end block B, and its low three
    // head block C, before its start and length. The second tag's top bit ends C, and its low five
    // head D, with its length clipped to five bits.
    group.blocks[RdsGroup::B] |= quint16((first.type >> 3) & 7);
    group.blocks[RdsGroup::C] = quint16((first.type & 7) << 13 | first.start << 7 |
                                        first.length << 1 | ((second.type >> 5) & 1));
    group.blocks[RdsGroup::D] = quint16((second.type & 31) << 11 | second.start << 5 |
                                        qMin(second.length, kRtPlusShortLength));
    packer.finish(out, group);
}

void RdsRadioText::buildErtGroup(quint8* out, int stream)
{
    Cursor& cursor = cursors[stream];
    quint32& segment = cursor.ertSegment;
    // The same repeat rule as RadioText, with 32 segments per pass and rpc and rpd.
    if ((segment % kErtSegments) == 0) {
        const bool odd = cursor.ertIndex & 1;
        const int repeats = odd ? source.rpd : source.rpc;
        const int otherRepeats = odd ? source.rpc : source.rpd;
        if (((segment >> 5) + 1) % (repeats + 1) == 0) {
            segment = 0;
            if (otherRepeats != 0)
                ++cursor.ertIndex;
        }
    }
    const bool odd = cursor.ertIndex & 1;
    // Rebuilt from the source and tags at every group rather than kept like the RadioText.
    const QByteArray bytes = RdsAirText::enhancedText(source, odd, tagTexts()).bytes;
    const int address = int(segment % kErtSegments);
    ++segment;
    // Ends the pass after the segment that reaches the text's end, as in 2A.
    if (4 * address + 4 >= bytes.size() && (segment % kErtSegments) != 0)
        segment = quint32(nextMultiple(segment, kErtSegments));
    RdsGroup group = packer.start(stream, source.ertg & 15, false);
    // The low five bits of block B address the segment, 0 to 31.
    group.blocks[RdsGroup::B] |= quint16(address);
    group.blocks[RdsGroup::C] = RdsGroupPacker::textBlock(bytes, 4 * address, 0);
    group.blocks[RdsGroup::D] = RdsGroupPacker::textBlock(bytes, 4 * address + 2, 0);
    packer.finish(out, group);
}
