#pragma once

#include "board/RdsAirForms.h"
#include "board/RdsAirText.h"
#include "settings/RDSSource.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>

class RdsGroupPacker;

// The RadioText, eRT and RT+ of one channel: each stream's place in their
// segments and repeats, the song's tags that fill the RT+ items, and the
// groups 2A/2B, eRT and RT+ that carry them.
class RdsRadioText
{
public:
    using TagMap = QMap<QString, QString>;

    static constexpr int kStreams = 4;

    // source is the encoder's copy; groups go out through packer.
    RdsRadioText(const RDSSource& source, RdsGroupPacker& packer);
    RdsRadioText(const RdsRadioText&) = delete;
    RdsRadioText& operator=(const RdsRadioText&) = delete;

    void reset();
    // After the encoder took a new source, with its texts as air made them:
    // the texts start again from their first segment, and the song's tags
    // are dropped with a new RT+ item.
    void sourceChanged(const RdsAirForms& air);
    // Plays next from now on and leaves the tags played until now in next;
    // equal tags change nothing.
    void exchangeTags(TagMap& next);

    void buildGroup2A(quint8* out, int stream);
    void buildRtPlusGroup(quint8* out, int stream);
    void buildErtGroup(quint8* out, int stream);
    // ertb as 3A announces it: bit 0 says whether eRT is UTF-8.
    quint16 ertAnnouncement() const { return ertAnnounced; }

    QByteArray toRdsCharset(const QString& text, const QList<int>& escapes,
                            bool byteOrderMark) const;
    QList<int> expandTemplates(QString& text, int maxDigits) const;
    QMap<int, QString> tagTexts() const { return tagTexts(source, tags); }
    QString substituteTags(const RTag& tag) const { return substituteTags(source, tags, tag); }
    // The texts of source's RT+ markers by index, filled from tags where
    // the source asks for that.
    static QMap<int, QString> tagTexts(const RDSSource& source, const TagMap& tags);
    static QString substituteTags(const RDSSource& source, const TagMap& tags, const RTag& tag);

private:
    // Text counters of one stream: each stream walks every segment of a text
    // so that a group type sent on two streams is complete on both.
    struct Cursor
    {
        quint32 rtAlternate = 0;
        quint32 rtFlags = 0; // bit 4: RadioText A/B flag
        std::array<quint32, 2> rtSegment{};
        quint32 rtIndex = 0;
        // The text of airText[which] this stream saw last, by its change.
        std::array<quint32, 2> rtSeen{};
        quint32 ertSegment = 0;
        quint32 ertIndex = 0;
    };

    struct RtPlusTag
    {
        int type = 0;
        int start = 0;
        int length = 0; // the length field: characters - 1
    };

    QList<RtPlusTag> rtPlusTags(const QString& text, bool enhanced) const;
    // The air bytes of RadioText A (0) or B (1): the source's own, or made
    // again after the song's tags changed where they fill the markers.
    const RdsAirText::Bytes& airText(int which);
    // Whether the song's tags fill the markers of the texts.
    bool songTagsFill() const;
    // The bytes of which as they went out last.
    const RdsAirText::Bytes& lastAirText(int which) const;

    const RDSSource& source;
    RdsGroupPacker& packer;

    std::array<Cursor, kStreams> cursors;
    quint32 rtPlusIndex = 0;
    quint8 itemToggle = 0;
    static constexpr quint16 kErtUtf8Flag = 0x0001;
    quint16 ertAnnounced = kErtUtf8Flag;
    TagMap tags;
    // The source's texts, made with it by an ordinary thread.
    std::array<RdsAirText::Bytes, 2> sourceTexts;
    struct AirText
    {
        RdsAirText::Bytes air; // made here, with the song's tags
        bool fromTags = false; // air went out last, not the source's text
        bool stale = false;
        quint32 change = 0; // counts the changes of the text's bytes
    };
    std::array<AirText, 2> airTexts;
};
