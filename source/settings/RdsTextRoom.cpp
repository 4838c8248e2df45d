/*
 * Works out how many bytes a text field of an RDS or TMC group takes on air in its coding, and how
 * many bytes it has room for. A Layout holds the seven coding and layout keys of a group.
 * storedLayout reads these from the store, and changed applies one pending key so that a check can
 * see the layout a write is about to make. fieldOf maps a stored key to its text field, and room,
 * airSize, fits and encodes then dispatch on that field. Short texts and RadioText use crt with
 * two-digit escapes, eRT uses enc, and the long PS uses clps, both of these with four-digit
 * escapes.
 */
#include "settings/RdsTextRoom.h"

#include "settings/KeyInfo.h"
#include "settings/RdsCodings.h"
#include "settings/Settings.h"

#include <QTextCodec>

namespace {

constexpr int kShortEscapeDigits = 2;
constexpr int kLongEscapeDigits = 4;
constexpr int kPsScrolls = 0x08; // pss bit 3
constexpr int kRtMark = 0x08;    // rtxt bit 3: RadioText with byte order mark
constexpr int kErtMark = 0x04;   // rtxt bit 2: eRT with byte order mark
constexpr int kRtOnlyB = 1;      // rtxg: both texts in 2B
constexpr int kRtBothGroups = 2; // rtxg: text A in 2A, text B in 2B
constexpr int kWidthA = 4;       // bytes of a 2A segment
constexpr int kWidthB = 2;       // bytes of a 2B segment
constexpr char16_t kByteOrderMark = 0xFEFF;

// A missing key, or one that does not read as a decimal integer after trimming, gives missing. So
// " 8 " reads as 8, and "x" reads as the default.
int number(const QVariant& value, int missing)
{
    if (!value.isValid())
        return missing;
    bool ok = false;
    const int read = value.toString().trimmed().toInt(&ok, 10);
    return ok ? read : missing;
}

// A missing key reads as the unchosen name, as the reader leaves it for a source that never chose
// a coding.
QByteArray coding(const QVariant& value)
{
    return value.isValid() ? value.toString().toUtf8() : QByteArray(RdsCodings::kUnchosen);
}

bool isShort(const QString& field)
{
    return field == QLatin1String("ps") || field == QLatin1String("pn1") ||
           field == QLatin1String("pn2") || field == QLatin1String("eonps") ||
           field == QLatin1String("spn");
}

bool isRadioText(const QString& field)
{
    return field == QLatin1String("rta") || field == QLatin1String("rtb");
}

bool isErt(const QString& field)
{
    return field == QLatin1String("rtc") || field == QLatin1String("rtd");
}

// The codec of a short text or RadioText; none for the table E.1.
QTextCodec* shortCodec(const QByteArray& crt)
{
    return RdsCodings::usesE1Table(crt) ? nullptr : RdsCodings::codecNamed(crt);
}

// eRT and the long PS: UTF-8 for a name no codec answers to.
QTextCodec* longCodec(const QByteArray& name)
{
    QTextCodec* codec = RdsCodings::codecNamed(name);
    return codec ? codec : RdsCodings::codecNamed("UTF-8");
}

// The mark is added only when asked for and not already there, and IgnoreHeader keeps the codec
// from adding another, so the count holds the mark just when mark is true. For example, "Hi" in
// UTF-8 with the mark counts 3 + 2 = 5 bytes.
int codecSize(QTextCodec* codec, QString text, bool mark)
{
    if (mark && !text.startsWith(QChar(kByteOrderMark)))
        text.prepend(QChar(kByteOrderMark));
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return int(codec->fromUnicode(text.constData(), text.size(), &state).size());
}

} // namespace

// The group taken once, not seven keys looked up each under the store's
// lock.
RdsTextRoom::Layout RdsTextRoom::storedLayout(const Settings& store, const QString& group)
{
    const StoreGroup keys = store.rawGroup(group);
    // A missing or unreadable number takes the value a freshly built Layout starts with.
    const Layout defaults;
    Layout layout;
    layout.crt = coding(keys.value(QStringLiteral("crt")));
    layout.enc = coding(keys.value(QStringLiteral("enc")));
    layout.clps = coding(keys.value(QStringLiteral("clps")));
    layout.pss = number(keys.value(QStringLiteral("pss")), defaults.pss);
    layout.rtxg = number(keys.value(QStringLiteral("rtxg")), defaults.rtxg);
    layout.rtxt = number(keys.value(QStringLiteral("rtxt")), defaults.rtxt);
    layout.boml = number(keys.value(QStringLiteral("boml")), defaults.boml);
    return layout;
}

bool RdsTextRoom::isLayoutKey(const QString& field)
{
    static const QStringList kKeys{QStringLiteral("crt"),  QStringLiteral("enc"),
                                   QStringLiteral("clps"), QStringLiteral("pss"),
                                   QStringLiteral("rtxg"), QStringLiteral("rtxt"),
                                   QStringLiteral("boml")};
    return kKeys.contains(field);
}

RdsTextRoom::Layout RdsTextRoom::changed(Layout layout, const QString& field, const QString& value)
{
    // An empty value returns a coding to the unchosen name. The numeric keys read with toInt, so a
    // value that is not a number becomes 0, not the default. A field that is not a layout key
    // leaves the layout as it was.
    const QByteArray name = value.isEmpty() ? QByteArray(RdsCodings::kUnchosen) : value.toUtf8();
    if (field == QLatin1String("crt"))
        layout.crt = name;
    else if (field == QLatin1String("enc"))
        layout.enc = name;
    else if (field == QLatin1String("clps"))
        layout.clps = name;
    else if (field == QLatin1String("pss"))
        layout.pss = value.toInt();
    else if (field == QLatin1String("rtxg"))
        layout.rtxg = value.toInt();
    else if (field == QLatin1String("rtxt"))
        layout.rtxt = value.toInt();
    else if (field == QLatin1String("boml"))
        layout.boml = value.toInt();
    return layout;
}

// These are the fields of an RDS group whose text has a room. eonps and spn come from keys of
// another shape, which fieldOf matches separately.
const QStringList& RdsTextRoom::textFields()
{
    static const QStringList kFields{
        QStringLiteral("ps"),  QStringLiteral("lps"), QStringLiteral("rta"), QStringLiteral("rtb"),
        QStringLiteral("rtc"), QStringLiteral("rtd"), QStringLiteral("pn1"), QStringLiteral("pn2")};
    return kFields;
}

// Looked at in place, in any letter case: a project's every text passes here
// as it is opened.
QString RdsTextRoom::fieldOf(const QString& storedKey)
{
    static const QString kEonPs = QStringLiteral("eonps");
    static const QString kProviderName = QStringLiteral("spn");
    const auto is = [](QStringView part, QLatin1String name) {
        return part.compare(name, Qt::CaseInsensitive) == 0;
    };
    const QStringView key(storedKey);
    // Only keys of the form group/field or group/eon/n/ps name a text. For example,
    // "rds.1/EON/2/PS" gives eonps and "rds.1/eon/2/af" gives none.
    const qsizetype first = key.indexOf(QLatin1Char('/'));
    if (first < 0)
        return QString();
    const QStringView group = key.first(first);
    const QStringView rest = key.sliced(first + 1);
    if (rest.count(QLatin1Char('/')) == 2) {
        const qsizetype second = rest.indexOf(QLatin1Char('/'));
        const qsizetype third = rest.lastIndexOf(QLatin1Char('/'));
        return is(rest.first(second), QLatin1String("eon")) &&
                       is(rest.sliced(third + 1), QLatin1String("ps"))
                   ? kEonPs
                   : QString();
    }
    if (rest.contains(QLatin1Char('/')))
        return QString();
    // Among a TMC group's keys, only the provider name counts as a text; the RDS field names are
    // not matched there.
    if (group.startsWith(QLatin1String("tmc."), Qt::CaseInsensitive))
        return is(rest, QLatin1String("spn")) ? kProviderName : QString();
    for (const QString& field : textFields()) {
        if (rest.compare(field, Qt::CaseInsensitive) == 0)
            return field;
    }
    return QString();
}

int RdsTextRoom::room(const Layout& layout, const QString& field)
{
    // A return of -1 stands for no limit: a scrolling PS (pss bit 3) is not held to kShortRoom.
    if (field == QLatin1String("ps"))
        return (layout.pss & kPsScrolls) ? -1 : kShortRoom;
    if (isShort(field))
        return kShortRoom;
    if (field == QLatin1String("lps"))
        return kLongPsRoom;
    if (isErt(field))
        return kErtRoom;
    // A 2B segment carries half the bytes of a 2A segment. rtxg 1 sends both texts in 2B, rtxg 2
    // sends only text B in 2B, and any other value sends both in 2A. So with rtxg 2, rta has
    // kRadioTextSegments × 4 bytes and rtb has kRadioTextSegments × 2.
    const bool textB = field == QLatin1String("rtb");
    const bool versionB = layout.rtxg == kRtOnlyB || (layout.rtxg == kRtBothGroups && textB);
    return kRadioTextSegments * (versionB ? kWidthB : kWidthA);
}

int RdsTextRoom::airSize(const Layout& layout, const QString& field, const QString& text)
{
    // Escapes are decoded first, since "#E9" is one character on air, not three.
    QString decoded = text;
    if (isShort(field) || isRadioText(field)) {
        RdsCodings::decodeEscapes(decoded, kShortEscapeDigits);
        QTextCodec* codec = shortCodec(layout.crt);
        if (!codec)
            return int(decoded.size()); // one byte a character in E.1
        // Only RadioText takes the byte order mark, from rtxt bit 3; the short texts in a codec
        // never carry one.
        return codecSize(codec, decoded, isRadioText(field) && (layout.rtxt & kRtMark));
    }
    RdsCodings::decodeEscapes(decoded, kLongEscapeDigits);
    // eRT takes its mark from rtxt bit 2. Every other field that reaches this point is counted as
    // the long PS, with its mark from boml bit 0.
    if (isErt(field))
        return codecSize(longCodec(layout.enc), decoded, layout.rtxt & kErtMark);
    return codecSize(longCodec(layout.clps), decoded, layout.boml & 1);
}

bool RdsTextRoom::fits(const Layout& layout, const QString& field, const QString& text)
{
    const int limit = room(layout, field);
    // A negative room fits any text.
    return limit < 0 || airSize(layout, field, text) <= limit;
}

bool RdsTextRoom::encodes(const Layout& layout, const QString& field, const QString& text)
{
    // Every field that is neither eRT nor the long PS is checked as a short text in crt, eonps and
    // spn included.
    if (isErt(field))
        return RdsCodings::longTextEncodes(text, layout.enc);
    if (field == QLatin1String("lps"))
        return RdsCodings::longTextEncodes(text, layout.clps);
    return RdsCodings::shortTextEncodes(text, layout.crt);
}

// The coding a text of an RDS source goes out in, as the file holds it
// ("rds.1/eon/2/ps" is sent in the crt of rds.1).
QByteArray RdsTextRoom::codingOf(const Layout& layout, int domain)
{
    return domain == KeyInfo::ErtText      ? layout.enc
           : domain == KeyInfo::LongPsText ? layout.clps
                                           : layout.crt;
}

QByteArray RdsTextRoom::codingOf(const Settings& store, const QString& storedKey, int domain)
{
    // The group is the part of the key before the first '/', so an EON key reads its coding from
    // its own source's group. A missing key gives the unchosen name, as storedLayout does.
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    const char* name = domain == KeyInfo::ErtText      ? "/enc"
                       : domain == KeyInfo::LongPsText ? "/clps"
                                                       : "/crt";
    const QVariant coding = store.rawValue(group + QLatin1String(name));
    return coding.isValid() ? coding.toString().toUtf8() : QByteArray(RdsCodings::kUnchosen);
}
