#pragma once

#include "board/RdsAirForms.h"
#include "board/RdsEonCycle.h"
#include "board/RdsGroup.h"
#include "board/RdsGroupPacker.h"
#include "board/RdsGroupScheduler.h"
#include "board/RdsRadioText.h"
#include "board/RdsTmcSchedule.h"
#include "settings/RDSSource.h"
#include "settings/TMCSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class RdsFileFeed;
class RdsFileReader;
struct RdsGroupLine;

// The RDS encoder of one channel: it holds copies of the channel's RDS and
// TMC sources, chooses the next group type of each of the four RDS streams by
// the configured per-minute rates, builds the group and packs it into the
// 13 bytes that go to the board. The choice of type, the packing, the
// RadioText family, the other networks and the TMC cycle are parts it owns;
// the PS, the clock, the bursts and the text files are its own. Runs in the
// owning board thread only.
class RdsEncoder
{
public:
    using TagMap = RdsRadioText::TagMap;
    using Counts = RdsGroupScheduler::Counts;

    static constexpr int kStreams = RdsGroupScheduler::kStreams;
    static constexpr int kGroupBytes = 13;
    static constexpr int kStatEntries = RdsGroupScheduler::kStatEntries;
    static constexpr int kChoiceNone = RdsGroupScheduler::kChoiceNone;
    static constexpr int kChoiceOda = RdsGroupScheduler::kChoiceOda;
    static constexpr double kGroupSeconds = RdsGroupScheduler::kGroupSeconds;

    // The source's text files are read ahead by reader; with none, only
    // the calls of readTextFiles() read them (a test's own pace).
    explicit RdsEncoder(RdsFileReader* reader = &sharedFileReader());
    ~RdsEncoder();
    RdsEncoder(const RdsEncoder&) = delete;
    RdsEncoder& operator=(const RdsEncoder&) = delete;

    void init();

    // --- setters (the programme engine calls them as store keys change)
    void setSource(const RDSSource& source, double frequencyMHz);
    // As above, with the source's texts made for the air already (by an
    // ordinary thread): the encoder keeps them, and makes none of its own.
    void setSource(const RDSSource& source, const RdsAirForms& air, double frequencyMHz);
    void setTMCSource(const TMCSource& source);
    void setEONList(const QList<EON>& list, int changedIndex);
    void setTags(const TagMap& tags)
    {
        TagMap copy = tags;
        radioText.exchangeTags(copy);
    }
    // As setTags(), but the tags played until now are left in tags: the
    // caller lets go of them, not the encoder.
    void exchangeTags(TagMap& tags) { radioText.exchangeTags(tags); }
    void setTime(const QDateTime& time);

    // --- producing groups
    // One packed group for each stream whose buffer is given (streams 1..3
    // may be null); returns 13.
    int generate(quint8* stream0, quint8* stream1 = nullptr, quint8* stream2 = nullptr,
                 quint8* stream3 = nullptr);
    int nextGroup(quint8* out, int stream);

    // --- packing
    static void checkwords(RdsGroup& group) { RdsGroupPacker::checkwords(group); }
    void packGroup(quint8* out, RdsGroup group) { packer.pack(out, group); }
    void injectErrors(RdsGroup& group, qint8 err, quint8 ber, quint8 fix)
    {
        packer.injectErrors(group, err, ber, fix);
    }
    // Reads one group from a text line (five forms); 13 when a group was
    // read, 0 otherwise.
    int parseGroupLine(quint8* out, const QByteArray& line);
    int packLine(quint8* out, const RdsGroupLine& line) { return packer.packLine(out, line); }

    // --- texts
    QByteArray toRdsCharset(const QString& text, const QList<int>& escapes,
                            bool byteOrderMark) const
    {
        return radioText.toRdsCharset(text, escapes, byteOrderMark);
    }
    QList<int> expandTemplates(QString& text, int maxDigits) const
    {
        return radioText.expandTemplates(text, maxDigits);
    }
    // The texts of the RT+ markers by index: the templates, filled from the
    // song's tags where the source asks for that.
    QMap<int, QString> tagTexts() const { return radioText.tagTexts(); }
    QString substituteTags(const RTag& tag) const { return radioText.substituteTags(tag); }
    int readFileGroup(quint8* out);
    // Test seam for an encoder without a reader: reads the files ahead now.
    void readTextFiles(qint64 nowMs);

    // Rebuilds source.codes (AF method A or B) for the tuned frequency x10;
    // returns the number of distinct alternative frequencies.
    static int buildAfTables(RDSSource& source, int tunedFrequency);

    // --- what the engine and the monitor read
    quint8 streamMask() const { return source.mode; }
    // The PS as it is on air now, for the log header and the channel strip:
    // up to eight characters, the rest is spaces.
    QStringView currentPs() const;
    QString currentText() const { return currentPs().toString().leftJustified(8, u' '); }
    // Raised by setSource; the engine writes a new log header and clears it.
    bool takeLogHeader();
    Counts totals() const { return scheduler.totals(); }
    Counts typeCount(int type) const { return scheduler.typeCount(type); }
    QList<Counts> odaCounts() const { return scheduler.odaCounts(); }
    std::array<quint8, kStreams> fillFlags() const { return scheduler.fillFlags(); }
    const RDSSource& heldSource() const { return source; }

    // Test seam: the clock of the TMC encryption administration groups and
    // the seed of the error generator.
    void setClock(std::function<qint64()> msSinceEpoch)
    {
        tmcSchedule.setClock(std::move(msSinceEpoch));
    }
    void seedRandom(quint32 seed) { packer.seedRandom(seed); }

private:
    static RdsFileReader& sharedFileReader();

    // Text counters of one stream: each stream walks every segment of a text
    // so that a group type sent on two streams is complete on both.
    struct StreamCursor
    {
        quint32 lpsSegment = 0;
        quint32 psSegment = 0;
        quint32 segment15B = 0;
        qint32 psScroll = 0;
        quint32 ptynSegment = 0;
        quint32 ptynIndex = 0;
        qint32 afIndex = 0;
    };

    struct Burst
    {
        qint32 count = 0;
        quint32 ticks = 0;
    };

    bool runBurst(Burst& burst, int count, int tenths, const char* name, quint8* out,
                  const std::function<void(quint8*)>& build);

    // --- group builders (each writes 13 packed bytes)
    void buildGroup0(quint8* out, int stream, bool versionB);
    QPair<quint8, quint8> psSegmentChars(StreamCursor& cursor);

    void buildGroup1A(quint8* out, int stream);
    void buildGroup3A(quint8* out, int stream);
    void buildGroup4A(quint8* out, const QDateTime& time);
    void buildGroup10A(quint8* out, int stream);
    void buildGroup15A(quint8* out, int stream);
    void buildGroup15B(quint8* out, int stream);
    // The TA burst of another network; 15B when the cycle is at no entry.
    void buildGroup14B(quint8* out);

    QByteArray shortText(const QString& text) const; // escapes (2 digits), RDS bytes
    quint8 diBit(int segment) const;

    // --- state; the parts below read source, so it comes first
    RDSSource source;
    RdsGroupPacker packer{source};
    RdsTmcSchedule tmcSchedule{source, packer};
    RdsRadioText radioText{source, packer};
    RdsEonCycle eon{source, packer};
    RdsGroupScheduler scheduler{source, tmcSchedule, packer};

    std::array<StreamCursor, kStreams> cursors;
    quint32 odaCounter = 0;
    Burst burst14;
    Burst burst15;

    // The source's texts as they go out, made with it.
    RdsAirForms air;

    std::shared_ptr<RdsFileFeed> textFiles;
    bool fileModeStarted = false;

    QDateTime clockTime;

    bool logHeader = false;
};
