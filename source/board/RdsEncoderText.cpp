// RDS texts with templates, and the RDS text files of an RDS source.
#include "board/RdsEncoder.h"

#include "board/RdsFileFeed.h"
#include "board/RdsGroupLine.h"
#include "board/RdsText.h"

#include <QDebug>

namespace {

constexpr quint8 kTagsFromSong = 8; // rtitm bit 3

// Maps an RT+ content type to the song tag key; other types give an empty name, so the template
// text is kept.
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

} // namespace

QByteArray RdsEncoder::toRdsCharset(const QString& text, const QList<int>& escapes,
                                    bool byteOrderMark) const
{
    return RdsText::toRdsCharset(text, escapes, source.crt, byteOrderMark);
}

QString RdsEncoder::substituteTags(const RTag& tag) const
{
    const QString name = tagNameOf(tag.type);
    // The song's value is used only when rtitm bit 3 is set, tags exist and the type has a name; a
    // missing key gives an empty string.
    if ((source.rtitm & kTagsFromSong) && !tags.isEmpty() && !name.isEmpty()) {
        QString value = tags.value(name);
        // A '#' in a song tag is text, not the start of an escape.
        value.replace(u'#', QChar(0x00A7));
        return value;
    }
    return tag.text;
}

QMap<int, QString> RdsEncoder::tagTexts() const
{
    QMap<int, QString> texts;
    // Keyed by marker index, in the order of source.rttag.
    for (int i = 0; i < int(source.rttag.size()); ++i)
        texts.insert(i, substituteTags(source.rttag[i]));
    return texts;
}

QList<int> RdsEncoder::expandTemplates(QString& text, int maxDigits) const
{
    // Markers are replaced only when the text contains '$'; escapes are decoded in either case.
    if (text.contains(QLatin1Char('$')))
        RdsText::replaceTagMarkers(text, tagTexts());
    return RdsText::decodeEscapes(text, maxDigits);
}

int RdsEncoder::readFileGroup(quint8* out)
{
    // With no files it returns 0 at once; otherwise file mode counts as started, and 13 comes back
    // only when the feed hands over a line that packs.
    if (source.files.isEmpty())
        return 0;
    fileModeStarted = true;
    RdsGroupLine line;
    return textFiles->take(&line) ? packLine(out, line) : 0;
}

void RdsEncoder::readTextFiles(qint64 nowMs)
{
    // Reads the files ahead at the given time, for an encoder made without a reader.
    textFiles->readAhead(nowMs);
}
