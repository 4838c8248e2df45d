/*
 * Builds the 14A groups that carry other networks, one entry of source.eon at a time, and the 14B
 * groups of a traffic announcement burst. index picks the entry and step picks the item within it.
 * Steps 0–3 send the PS, 4 and 5 send linkage or PTY and TA, and 6 onward walk the alternative
 * frequencies. Entries that are held and frequencies without a code are skipped, and after an
 * entry's last frequency the cycle moves to the next entry. sourceChanging, restartAt and reset
 * move the cycle when the list changes, so it need not always start over.
 */
#include "board/RdsEonCycle.h"

#include "board/AfCodeList.h"
#include "board/RdsAirText.h"
#include "board/RdsGroupPacker.h"
#include "settings/RDSSource.h"

#include <algorithm>

namespace {

constexpr quint8 kSpace = 0x20;
constexpr int kEonFirstAfStep = 6;
constexpr int kEonVariantLinkage = 12;
constexpr int kEonVariantPty = 13;
constexpr int kEonVariantAf = 4;

// held() is not compared, so an entry that only changes whether it is held counts as unchanged.
bool sameEntry(const EON& a, const EON& b)
{
    return a.channel == b.channel && a.pty == b.pty && a.tp == b.tp && a.ta == b.ta &&
           a.pi == b.pi && a.link == b.link && a.ps == b.ps && a.af == b.af;
}

} // namespace

RdsEonCycle::RdsEonCycle(const RDSSource& source, RdsGroupPacker& packer)
    : source(source), packer(packer)
{
}

void RdsEonCycle::reset()
{
    index = 0;
    step = 0;
}

void RdsEonCycle::sourceChanging(const QList<EON>& next)
{
    // With the same count, the cycle resumes at the first entry that differs, and index stays if
    // none differs; step always returns to 0, so that entry starts again at its PS.
    if (next.size() == source.eon.size()) {
        for (int i = 0; i < next.size(); ++i) {
            if (!sameEntry(next[i], source.eon[i])) {
                index = i;
                break;
            }
        }
    } else {
        index = 0;
    }
    step = 0;
}

void RdsEonCycle::restartAt(int entry)
{
    index = entry;
    step = 0;
}

const EON* RdsEonCycle::current() const
{
    if (index < 0 || index >= source.eon.size() || source.eon[index].held())
        return nullptr;
    return &source.eon[index];
}

bool RdsEonCycle::anySent(const QList<EON>& entries)
{
    return std::any_of(entries.cbegin(), entries.cend(), [](const EON& e) { return !e.held(); });
}

int RdsEonCycle::nextSent(int from) const
{
    // An empty list returns -1 without taking a modulo by zero.
    const int count = int(source.eon.size());
    for (int k = 0; k < count; ++k) {
        const int i = (from + k) % count;
        if (!source.eon[i].held())
            return i;
    }
    return -1;
}

int RdsEonCycle::nextSentAf(const EON& entry, int k)
{
    const int count = int(entry.af.size());
    while (k < count && AfCodeList::afCode(entry.af[k].freq) == AfCodeList::kNoCode)
        ++k;
    return k;
}

bool RdsEonCycle::buildGroup14A(quint8* out, int stream)
{
    // The list may have shrunk since the last call.
    if (index < 0 || index >= source.eon.size())
        index = 0;
    const int sent = nextSent(index);
    if (sent < 0)
        return false;
    // When the entry at index is held, the cycle moves to the next entry that is sent and starts
    // it from its PS.
    if (sent != index || step < 0) {
        index = sent;
        step = 0;
    }
    const EON& entry = source.eon[index];
    RdsGroup group = packer.start(stream, 14, false);
    int variant = 0;
    quint16 c = 0;
    // Steps 0–3 send the PS two characters at a time from offset 2 × step, with kSpace as the
    // fill, and the variant equals the step.
    if (step < 4) {
        variant = step;
        c = RdsGroupPacker::textBlock(RdsAirText::shortText(entry.ps, source.crt), 2 * step,
                                      kSpace);
    } else if (step == 4 && entry.link != 0) {
        variant = kEonVariantLinkage;
        c = entry.link;
    } else if (step < kEonFirstAfStep) {
        variant = kEonVariantPty;
        c = quint16((entry.pty & 31) << 11 | (entry.ta & 1));
    } else {
        variant = kEonVariantAf;
        // Example: codes FM a, uncoded b, FM c, LF d. At step 6, a and c pair up and step becomes
        // 8, then 9. At step 9, d fills the block alone, and step 10 ends the entry.
        const int k = nextSentAf(entry, step - kEonFirstAfStep);
        step = k + kEonFirstAfStep;
        quint8 high = AfCodeList::kFiller;
        quint8 low = AfCodeList::kFiller;
        if (k < entry.af.size()) {
            const quint16 code = AfCodeList::afCode(entry.af[k].freq);
            if (AfCodeList::isLfMf(code)) {
                high = quint8(code >> 8);
                low = quint8(code);
            } else {
                high = quint8(code);
                const int pair = nextSentAf(entry, k + 1);
                const quint16 next = pair < entry.af.size()
                                         ? AfCodeList::afCode(entry.af[pair].freq)
                                         : AfCodeList::kNoCode;
                if (AfCodeList::isFm(next)) {
                    low = quint8(next);
                    step = pair + kEonFirstAfStep;
                }
            }
        }
        c = quint16(high << 8 | low);
    }
    group.blocks[RdsGroup::B] |= quint16((entry.tp & 1) << 4 | variant);
    group.blocks[RdsGroup::C] = c;
    group.blocks[RdsGroup::D] = entry.pi;
    ++step;
    // When no sendable frequency remains from step on, the entry is done and the cycle wraps to
    // the next entry; an entry without one ends after step 5.
    if (step >= kEonFirstAfStep && nextSentAf(entry, step - kEonFirstAfStep) >= entry.af.size()) {
        step = 0;
        index = (index + 1) % source.eon.size();
    }
    packer.finish(out, group);
    return true;
}

bool RdsEonCycle::buildBurstGroup(quint8* out)
{
    const EON* entry = current();
    if (!entry)
        return false;
    // Version B on stream 0: B holds the other network's TP and TA, C holds this station's PI, and
    // D holds the other network's PI.
    RdsGroup group = packer.start(0, 14, true);
    group.blocks[RdsGroup::B] |= quint16((entry->tp & 1) << 4 | (entry->ta & 1) << 3);
    group.blocks[RdsGroup::C] = source.pi;
    group.blocks[RdsGroup::D] = entry->pi;
    packer.finish(out, group);
    return true;
}
