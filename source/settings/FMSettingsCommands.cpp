// The text command layer: key paths with instance lists, SET, GET, ADD, DEL,
// the key listing and HELP, with the result codes the remote server sends.
#include "settings/FMSettings.h"

#include "settings/AirLimits.h"
#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"
#include "settings/RdsCodings.h"
#include "settings/ReadLocker.h"
#include "settings/RunTimeKeys.h"
#include "settings/SettingsLogging.h"
#include "settings/ValueRule.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// ADD looks for the first free item index below this bound. When items 0..511 all exist it refuses
// with OutOfRange.
constexpr int kMaxListItems = 512;

// Base 10 only, so "0x10" is not a number here, while a sign is accepted ("-1" reads as -1).
bool isDecimalInt(const QString& text, int* value = nullptr)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok && value)
        *value = number;
    return ok;
}

// Bounds in error texts: hexadecimal keys in lower-case base 16, integers
// in all their digits, others in the general format with six significant
// digits.
QString errorBound(const KeyInfo& info, double bound)
{
    // Bound 65535 on a hexadecimal key reads "ffff". 87.5 on a double key reads "87.5", and
    // 1234567 reads "1.23457e+06".
    if (info.valueType() == KeyInfo::Hex)
        return QString::number(qint64(std::lround(bound)), 16);
    if (info.valueType() == KeyInfo::Integer || info.valueType() == KeyInfo::IdLink)
        return QString::number(qint64(std::llround(bound)));
    return QString::number(bound, 'g', 6);
}

// Bounds in HELP: the shortest text that reads back as the same number.
QString helpBound(const KeyInfo& info, double bound)
{
    if (info.valueType() == KeyInfo::Hex)
        return QString::number(qint64(std::lround(bound)), 16);
    // Whole numbers below 1e15 are printed without a fraction ("108"). Others get the fewest
    // digits that read back exactly ("0.1").
    if (bound == std::trunc(bound) && std::fabs(bound) < 1e15)
        return QString::number(qint64(bound));
    return QString::number(bound, 'g', QLocale::FloatingPointShortest);
}

QString typeName(const KeyInfo& info)
{
    switch (info.valueType()) {
    case KeyInfo::Integer:
        // An integer key marked as a flag is shown as bool.
        return info.isFlag() ? QStringLiteral("bool") : QStringLiteral("integer");
    case KeyInfo::Double:
        return QStringLiteral("double");
    case KeyInfo::String:
        return QStringLiteral("string");
    case KeyInfo::IdLink:
        return QStringLiteral("id link");
    case KeyInfo::Hex:
        return QStringLiteral("hexadecimal");
    default:
        return QString();
    }
}

// The RDS source fields GET answers for a source whose key is not stored.
QVariant rdsField(const RDSSource& s, const QString& field)
{
    using Getter = std::function<QVariant(const RDSSource&)>;
    // The table is built on the first call and shared afterwards. A field it lacks answers an
    // invalid QVariant. pi is given in lower-case hexadecimal without prefix.
    static const QHash<QString, Getter> kFields{
        {"used", [](const RDSSource& r) { return QVariant(int(r.used)); }},
        {"name", [](const RDSSource& r) { return QVariant(r.name); }},
        {"lps", [](const RDSSource& r) { return QVariant(r.lps); }},
        {"ps", [](const RDSSource& r) { return QVariant(r.ps); }},
        {"pi", [](const RDSSource& r) { return QVariant(QString::number(r.pi, 16)); }},
        {"tp", [](const RDSSource& r) { return QVariant(int(r.tp)); }},
        {"ta", [](const RDSSource& r) { return QVariant(int(r.ta)); }},
        {"ms", [](const RDSSource& r) { return QVariant(int(r.ms)); }},
        {"afu", [](const RDSSource& r) { return QVariant(int(r.afu)); }},
        {"pty", [](const RDSSource& r) { return QVariant(int(r.pty)); }},
        {"dec", [](const RDSSource& r) { return QVariant(int(r.dec)); }},
        {"rta", [](const RDSSource& r) { return QVariant(r.rta); }},
        {"rtb", [](const RDSSource& r) { return QVariant(r.rtb); }},
        {"rtc", [](const RDSSource& r) { return QVariant(r.rtc); }},
        {"rtd", [](const RDSSource& r) { return QVariant(r.rtd); }},
        {"rpa", [](const RDSSource& r) { return QVariant(int(r.rpa)); }},
        {"rpb", [](const RDSSource& r) { return QVariant(int(r.rpb)); }},
        {"rpc", [](const RDSSource& r) { return QVariant(int(r.rpc)); }},
        {"rpd", [](const RDSSource& r) { return QVariant(int(r.rpd)); }},
        {"enc", [](const RDSSource& r) { return QVariant(r.enc); }},
        {"crt", [](const RDSSource& r) { return QVariant(r.crt); }},
        {"clps", [](const RDSSource& r) { return QVariant(r.clps); }},
        {"enda", [](const RDSSource& r) { return QVariant(int(r.enda)); }},
        {"endb", [](const RDSSource& r) { return QVariant(int(r.endb)); }},
        {"endc", [](const RDSSource& r) { return QVariant(int(r.endc)); }},
        {"endd", [](const RDSSource& r) { return QVariant(int(r.endd)); }},
        {"endl", [](const RDSSource& r) { return QVariant(int(r.endl)); }},
        {"endx", [](const RDSSource& r) { return QVariant(int(r.endx)); }},
        {"pn1", [](const RDSSource& r) { return QVariant(r.pn1); }},
        {"pn2", [](const RDSSource& r) { return QVariant(r.pn2); }},
        {"rp1", [](const RDSSource& r) { return QVariant(int(r.rp1)); }},
        {"rp2", [](const RDSSource& r) { return QVariant(int(r.rp2)); }},
        {"pss", [](const RDSSource& r) { return QVariant(int(r.pss)); }},
        {"zone", [](const RDSSource& r) { return QVariant(int(r.zone)); }},
        {"mins", [](const RDSSource& r) { return QVariant(int(r.mins)); }},
        {"days", [](const RDSSource& r) { return QVariant(uint(r.days)); }},
        {"date", [](const RDSSource& r) { return QVariant(int(r.date)); }},
        {"err", [](const RDSSource& r) { return QVariant(int(r.err)); }},
        {"ber", [](const RDSSource& r) { return QVariant(int(r.ber)); }},
        {"fix", [](const RDSSource& r) { return QVariant(int(r.fix)); }},
        {"buc1", [](const RDSSource& r) { return QVariant(int(r.buc1)); }},
        {"buc2", [](const RDSSource& r) { return QVariant(int(r.buc2)); }},
        {"but1", [](const RDSSource& r) { return QVariant(int(r.but1)); }},
        {"but2", [](const RDSSource& r) { return QVariant(int(r.but2)); }},
        {"eoc1", [](const RDSSource& r) { return QVariant(int(r.eoc1)); }},
        {"eoc2", [](const RDSSource& r) { return QVariant(int(r.eoc2)); }},
        {"eot1", [](const RDSSource& r) { return QVariant(int(r.eot1)); }},
        {"eot2", [](const RDSSource& r) { return QVariant(int(r.eot2)); }},
        {"tmcsi", [](const RDSSource& r) { return QVariant(uint(r.tmcsi)); }},
        {"tmgap", [](const RDSSource& r) { return QVariant(int(r.tmgap)); }},
        {"rtgrp", [](const RDSSource& r) { return QVariant(int(r.rtgrp)); }},
        {"rtbit", [](const RDSSource& r) { return QVariant(int(r.rtbit)); }},
        {"rtitm", [](const RDSSource& r) { return QVariant(int(r.rtitm)); }},
        {"boml", [](const RDSSource& r) { return QVariant(int(r.boml)); }},
        {"rtxt", [](const RDSSource& r) { return QVariant(int(r.rtxt)); }},
        {"rtxg", [](const RDSSource& r) { return QVariant(int(r.rtxg)); }},
        {"ertg", [](const RDSSource& r) { return QVariant(int(r.ertg)); }},
        {"ertb", [](const RDSSource& r) { return QVariant(int(r.ertb)); }},
        {"paid", [](const RDSSource& r) { return QVariant(int(r.paid)); }},
        {"eaid", [](const RDSSource& r) { return QVariant(int(r.eaid)); }},
        {"page", [](const RDSSource& r) { return QVariant(int(r.page)); }},
        {"slow", [](const RDSSource& r) { return QVariant(int(r.slow)); }},
        {"pin", [](const RDSSource& r) { return QVariant(int(r.pin)); }},
        {"mode", [](const RDSSource& r) { return QVariant(int(r.mode)); }},
        {"fused", [](const RDSSource& r) { return QVariant(int(r.fused)); }},
        {"files", [](const RDSSource& r) { return QVariant(r.files); }},
    };
    const auto it = kFields.constFind(field);
    return it == kFields.cend() ? QVariant() : (*it)(s);
}

// The TMC source fields GET answers for a source whose key is not stored
// (a value the file held unreadable was dropped for the default).
QVariant tmcField(const TMCSource& s, const QString& field)
{
    using Getter = std::function<QVariant(const TMCSource&)>;
    static const QHash<QString, Getter> kFields{
        {"used", [](const TMCSource& r) { return QVariant(int(r.used)); }},
        {"name", [](const TMCSource& r) { return QVariant(r.name); }},
        {"spn", [](const TMCSource& r) { return QVariant(r.spn); }},
        {"flag", [](const TMCSource& r) { return QVariant(int(r.flag)); }},
        {"rate", [](const TMCSource& r) { return QVariant(int(r.rate)); }},
        {"aid", [](const TMCSource& r) { return QVariant(int(r.aid)); }},
        {"rpt", [](const TMCSource& r) { return QVariant(int(r.rpt)); }},
        {"enc", [](const TMCSource& r) { return QVariant(int(r.enc)); }},
        {"va0", [](const TMCSource& r) { return QVariant(int(r.va0)); }},
        {"va1", [](const TMCSource& r) { return QVariant(int(r.va1)); }},
        {"va2", [](const TMCSource& r) { return QVariant(int(r.va2)); }},
        {"va3", [](const TMCSource& r) { return QVariant(int(r.va3)); }},
    };
    const auto it = kFields.constFind(field);
    if (it != kFields.cend())
        return (*it)(s);
    // A field carried in a variant word reads from the word, also where
    // the file has no key of its own for it.
    for (const auto& [name, value] : FMSettings::tmcSystemInfo(s)) {
        if (field == QLatin1String(name))
            return value;
    }
    return QVariant();
}

QVariant channelField(const ChannelConfig& c, const QString& field)
{
    using Getter = std::function<QVariant(const ChannelConfig&)>;
    // The field autoRate is answered under the name "auto".
    static const QHash<QString, Getter> kFields{
        {"freq", [](const ChannelConfig& r) { return QVariant(r.freq); }},
        {"used", [](const ChannelConfig& r) { return QVariant(int(r.used)); }},
        {"mute", [](const ChannelConfig& r) { return QVariant(int(r.mute)); }},
        {"mono", [](const ChannelConfig& r) { return QVariant(int(r.mono)); }},
        {"gain", [](const ChannelConfig& r) { return QVariant(int(r.gain)); }},
        {"volm", [](const ChannelConfig& r) { return QVariant(int(r.volm)); }},
        {"devi", [](const ChannelConfig& r) { return QVariant(r.devi); }},
        {"emph", [](const ChannelConfig& r) { return QVariant(r.emph); }},
        {"rate", [](const ChannelConfig& r) { return QVariant(r.rate); }},
        {"auto", [](const ChannelConfig& r) { return QVariant(int(r.autoRate)); }},
        {"idrds", [](const ChannelConfig& r) { return QVariant(r.idrds); }},
        {"idaudio", [](const ChannelConfig& r) { return QVariant(r.idaudio); }},
    };
    const auto it = kFields.constFind(field);
    return it == kFields.cend() ? QVariant() : (*it)(c);
}

// Writes the instance number of a stored key in plain decimal; false when
// the key names no instance from 1 upward ("tmc.", "tmc.0", "playlist.-1",
// "tmc.1,2"). The number itself is read: parseKey takes "-1" for the range
// 0-1.
bool plainInstance(QString& key)
{
    // Only the text between the first dot and the first slash after it is taken as the instance.
    // "tmc.01/x" becomes "tmc.1/x".
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const qsizetype slash = key.indexOf(QLatin1Char('/'), dot);
    const qsizetype end = slash < 0 ? key.size() : slash;
    int number = 0;
    if (!isDecimalInt(key.mid(dot + 1, end - dot - 1), &number) || number < 1)
        return false;
    key = key.left(dot + 1) + QString::number(number) + key.mid(end);
    return true;
}

// Whether every range of an instance list ("3-5" in "channel.3-5,7/gain")
// has two ends that name instances that can be addressed. parseKey reads
// "-1" as the range 0-1 and cuts "95-97" to 95 and 96; a command that
// names instances outside them is refused whole instead of written in part.
bool rangesWithinFamily(const QString& storedKey)
{
    // A key without a dot has no instance list and passes. Single numbers are not checked here,
    // only items with a '-'.
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'), dot);
    const QString instanceText = storedKey.mid(dot + 1, slash < 0 ? -1 : slash - dot - 1);
    for (const QString& item : instanceText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.contains(QLatin1Char('-')))
            continue;
        // "-1" splits into an empty end and "1", and the empty end fails isDecimalInt. "1-2-3" has
        // three parts and fails on the count.
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() != 2)
            return false;
        for (const QString& end : ends) {
            int number = 0;
            if (!isDecimalInt(end, &number) || number < 1 || number > Settings::kMaxInstance)
                return false;
        }
    }
    return true;
}

// "rds.1/PS" gives "ps": the text after the last dot or slash, lower-cased.
QString lastPart(const QString& key)
{
    QString text = key;
    text.replace(QLatin1Char('/'), QLatin1Char('.'));
    return text.section(QLatin1Char('.'), -1).toLower();
}

} // namespace

// Turns a key path into its schema key. Every numeric part except the first and last is dropped,
// and the last dropped one goes to instance. Tracing "rds/1/eon/2": "1" is dropped (instance 1),
// then the loop stops before the final "2", leaving "rds.eon.2". That key is tried as it stands,
// then with a trailing dot. Then shorter heads are tried from the right: if the schema holds
// "rds.eon.", the decimal tail makes that the result.
QString FMSettings::resolveKey(QString keyPath, int* instance)
{
    keyPath.replace(QLatin1Char('/'), QLatin1Char('.'));
    keyPath = keyPath.toLower();

    QStringList parts = keyPath.split(QLatin1Char('.'));
    // The first part is never taken as a number, and with "rds/1/eon/2/ps" both 1 and 2 are
    // dropped, leaving instance 2.
    for (int i = 1; i + 1 < parts.size();) {
        int number = 0;
        if (isDecimalInt(parts[i], &number)) {
            if (instance)
                *instance = number;
            parts.removeAt(i);
        } else {
            ++i;
        }
    }
    const QString key = parts.join(QLatin1Char('.'));
    if (ParameterSchema::contains(key))
        return key;
    if (ParameterSchema::contains(key + QLatin1Char('.')))
        return key + QLatin1Char('.');
    for (qsizetype dot = key.lastIndexOf(QLatin1Char('.')); dot >= 1;
         dot = key.lastIndexOf(QLatin1Char('.'), dot - 1)) {
        // A dot at the very end leaves no tail to test, so that head is skipped.
        if (dot + 1 >= key.size())
            continue;
        const QString head = key.left(dot + 1);
        if (!ParameterSchema::contains(head))
            continue;
        return isDecimalInt(key.mid(dot + 1)) ? head : key;
    }
    return key;
}

// The texts describe the rule and field the last command left in keyInfo and errorField. They must
// be read before the next command calls takeRule().
QString FMSettings::errorText(int code) const
{
    switch (code) {
    case NoError:
        return tr("no error occurred");
    case UnknownKey:
        return tr("key is unknown");
    case OutOfRange: {
        const QString limit = limitText();
        // errorField counts from 0 and is shown from 1, so a refused second field reads "field 2
        // (name): ".
        if (errorField < 0)
            return limit;
        return tr("field %1 (%2): ").arg(errorField + 1).arg(keyInfo.name) + limit;
    }
    case NoSource:
        return tr("names no %1 source").arg(keyInfo.unit);
    case Unchanged:
        return tr("data did not change");
    case WrongCount:
        // For a list item without range, step holds the number of values an item has.
        return tr("expecting %1 values").arg(QString::number(keyInfo.step, 'g', 6));
    case NotAList:
        return tr("is not a list or list item");
    case NotSet:
        return tr("is not set");
    case UseAdd:
        return tr("use ADD to insert list items");
    default:
        return tr("unknown error");
    }
}

// Each command starts from the rule of its own key. errorField -1 means the refusal concerns the
// whole value, not one field of an item.
void FMSettings::takeRule(const KeyInfo& rule)
{
    keyInfo = rule;
    errorField = -1;
}

QString FMSettings::limitText() const
{
    return limitTextOf(keyInfo);
}

// The limit a refused value broke, in the words of the rule that holds it.
QString FMSettings::limitTextOf(const KeyInfo& rule)
{
    const QString range =
        QStringLiteral("%1..%2").arg(errorBound(rule, rule.min), errorBound(rule, rule.max));
    // range feeds the two domains that combine it with other limits. Every other domain ends in
    // the plain range text below.
    switch (rule.domain) {
    case KeyInfo::AfFrequency:
        return tr("frequency outside the AF bands [%1]").arg(AirLimits::afBandsText());
    case KeyInfo::OdaGroupWord:
        return tr("data out of range [%1] or group type not one an ODA may use [%2]")
            .arg(range, AirLimits::odaGroupsText());
    case KeyInfo::TmcLabel:
        return tr("data out of range [%1] or value wider than its label number allows").arg(range);
    case KeyInfo::SampleRate:
        return tr("sample rate not one the board runs [%1]").arg(AirLimits::sampleRatesText());
    case KeyInfo::CodingName:
        return tr("no character coding the encoder knows");
    case KeyInfo::CrtText:
    case KeyInfo::ErtText:
    case KeyInfo::LongPsText:
        // A text too long for its field names its length.
        if (!rule.name.isEmpty())
            return tr("text has characters the coding %1 cannot carry").arg(rule.name);
        break;
    case KeyInfo::OdaTypeA:
        if (!rule.name.isEmpty())
            return tr("group type already carries %1").arg(rule.name);
        return tr("group type not one eRT or RT+ can be sent in [%1]")
            .arg(AirLimits::odaTypesAText());
    default:
        break;
    }
    return tr("data out of range [%1..%2]")
        .arg(errorBound(rule, rule.min), errorBound(rule, rule.max));
}

int FMSettings::setOne(const QString& key, const QVariant& value, bool notify, QObject* sender)
{
    // Discards the stored form that set() would pass on.
    QVariant written;
    return writeOne(key, value, notify, sender, written);
}

// The value is stored in its normal form, which written receives for the
// notification.
int FMSettings::writeOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                         QVariant& written)
{
    // Resolves the key, then checks it by kind. A list value or item goes to checkListValue(). A
    // ranged string is checked by length, a ranged number by its rule plus the special cases of
    // channel.used, rds.tmcsi and eRT/RT+ group types. Free text goes to its coding check. Only
    // then is the value stored.
    const QString schemaKey = resolveKey(key);
    if (!ParameterSchema::contains(schemaKey))
        return UnknownKey;
    takeRule(ParameterSchema::info(schemaKey));
    // A copy, because frequencyInBand(), checkListValue() and sharesOdaGroup() change keyInfo
    // while the checks still need the key's own rule.
    const KeyInfo info = keyInfo;
    const QString text = value.toString();
    written = value;

    if (info.isList()) {
        // A family key can set only an item that already exists; a new one must come through
        // add().
        if (schemaKey.endsWith(QLatin1Char('.')) && !contains(key))
            return UseAdd;
        const int code = checkListValue(info, text, written);
        if (code != NoError)
            return code;
    } else if (info.hasRange()) {
        if (info.valueType() == KeyInfo::String) {
            const qsizetype length = text.size();
            // The range of a string key bounds its length: with bounds 0..8, "RADIO 1" (7) passes
            // and a 9-character text is refused.
            if (length < info.min || length > info.max)
                return OutOfRange;
        } else {
            const ValueRule::Result read = ValueRule::check(info, text);
            if (read.verdict != ValueRule::Verdict::Valid)
                return OutOfRange;
            if (read.normal != text)
                written = read.normal;
            // The stored number written another way ("100.0" as a file
            // keeps it, "100" typed) is no change.
            if (contains(key) &&
                ValueRule::check(info, this->value(key).toString()).normal == read.normal)
                return Unchanged;
            // Switching a channel on is refused when its stored frequency lies outside the band.
            // keyInfo then holds channel.freq's rule, so errorText() names the band.
            if (schemaKey == QLatin1String("channel.used") && read.number != 0 &&
                !frequencyInBand(key))
                return OutOfRange;
            // 0 and the number of an existing TMC source pass. Any other number is refused with
            // NoSource.
            if (schemaKey == QLatin1String("rds.tmcsi") && !namesTmcSource(qint64(read.number)))
                return NoSource;
            if (info.domain == KeyInfo::OdaTypeA &&
                sharesOdaGroup(key, schemaKey, qint64(read.number)))
                return OutOfRange;
        }
    }
    // Strings without a range still go through the coding check unless their domain accepts any
    // value.
    if (!info.isList() && info.valueType() == KeyInfo::String && info.domain != KeyInfo::AnyValue) {
        const int code = checkText(key, info, text);
        if (code != NoError)
            return code;
    }
    // setValue() returning false means the stored value already matched.
    return setValue(key, written, notify, sender) ? NoError : Unchanged;
}

// One list item, or a list of single values, against the rules of its
// fields; written receives the normal form. The code names what broke.
int FMSettings::checkListValue(const KeyInfo& info, const QString& text, QVariant& written)
{
    // With step 3 and no range, "1 2" is refused with WrongCount. "1 2 3 more words" passes only
    // when the last field repeats, as a tag's text does.
    const QStringList values = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A tag's text may hold blanks: its item has at least its count.
    const qsizetype count = std::lround(info.step);
    if (!info.hasRange() && info.step > 1 && values.size() != count &&
        !(info.lastFieldRepeats && values.size() > count))
        return WrongCount;
    // An unranged list without field rules takes any text with the right count.
    if (!info.hasRange() && info.fields.empty())
        return NoError;
    const ValueRule::ItemResult read = ValueRule::checkItem(info, text);
    if (read.verdict == ValueRule::Verdict::WrongCount)
        return WrongCount;
    if (read.verdict != ValueRule::Verdict::Valid) {
        // The failing field's rule replaces keyInfo and its index goes to errorField, which is
        // what errorText() reports.
        keyInfo = read.rule;
        errorField = read.field;
        return OutOfRange;
    }
    // A tag's text keeps its blanks as typed.
    const bool hasText =
        std::any_of(info.fields.cbegin(), info.fields.cend(),
                    [](const KeyInfo& f) { return f.valueType() == KeyInfo::String; });
    // An item with a text field is kept as typed. Only all-numeric items take their normal form.
    if (!hasText && read.normal != text)
        written = read.normal;
    return NoError;
}

// A coding name the encoder would replace by its default, or a text with
// characters the source's coding has no code for (E.1 sends '?' for them).
int FMSettings::checkText(const QString& storedKey, const KeyInfo& info, const QString& text)
{
    switch (info.domain) {
    case KeyInfo::CodingName:
        // A coding name is looked up as UTF-8 bytes.
        return RdsCodings::isKnown(text.toUtf8()) ? NoError : OutOfRange;
    case KeyInfo::CrtText:
    case KeyInfo::ErtText:
    case KeyInfo::LongPsText: {
        const QByteArray coding = codingOf(storedKey, info.domain);
        const bool encodes = info.domain == KeyInfo::CrtText
                                 ? RdsCodings::shortTextEncodes(text, coding)
                                 : RdsCodings::longTextEncodes(text, coding);
        if (encodes)
            return NoError;
        // The refusal then reads "text has characters the coding X cannot carry", with X from
        // codingWord().
        keyInfo.name = codingWord(info.domain, coding);
        return OutOfRange;
    }
    default:
        return NoError;
    }
}

// The coding a text goes out in, as a refusal names it.
QString FMSettings::codingWord(int domain, const QByteArray& coding)
{
    // A short text sent through the E.1 table is named "E.1". A coding no codec knows is named
    // "UTF-8", and any other by its own name.
    if (domain == KeyInfo::CrtText && RdsCodings::usesE1Table(coding))
        return QStringLiteral("E.1");
    if (!RdsCodings::codecNamed(coding))
        return QStringLiteral("UTF-8");
    return QString::fromUtf8(coding);
}

QString FMSettings::itemRefusal(const QString& schemaKey, const QString& text)
{
    // Works on the schema rule alone and leaves keyInfo and errorField untouched, so it can run
    // beside a command.
    const ValueRule::ItemResult read = ValueRule::checkItem(ParameterSchema::info(schemaKey), text);
    switch (read.verdict) {
    case ValueRule::Verdict::Valid:
        return QString();
    case ValueRule::Verdict::WrongCount:
        return tr("expecting %1 values")
            .arg(QString::number(ParameterSchema::info(schemaKey).step, 'g', 6));
    default:
        return tr("field %1 (%2): ").arg(read.field + 1).arg(read.rule.name) +
               limitTextOf(read.rule);
    }
}

// The coding a text of an RDS source goes out in, as the file holds it
// ("rds.1/eon/2/ps" is sent in the crt of rds.1).
QByteArray FMSettings::codingOf(const QString& storedKey, int domain) const
{
    // The coding key is looked up in the source's group, before the first slash. The eRT coding is
    // "enc", the long PS coding "clps" and all others "crt". A missing key gives kUnchosen.
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    const char* name = domain == KeyInfo::ErtText      ? "/enc"
                       : domain == KeyInfo::LongPsText ? "/clps"
                                                       : "/crt";
    const QVariant coding = rawValue(group + QLatin1String(name));
    return coding.isValid() ? coding.toString().toUtf8() : QByteArray(RdsCodings::kUnchosen);
}

// eRT and RT+ in one group type: the scheduler sends that type for one of
// them only, and 3A announces both in it.
bool FMSettings::sharesOdaGroup(const QString& storedKey, const QString& schemaKey, qint64 type)
{
    // Setting rds.N.ertg compares with that source's rtgrp; the other key compares with ertg.
    // Setting ertg to the type rtgrp already holds is refused, and keyInfo.name becomes "RT+" so
    // the text reads "group type already carries RT+". The check reads the in-memory record, not
    // the file.
    const bool ert = schemaKey == QLatin1String("rds.ertg");
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    int number = 0;
    // A key whose group holds no plain number, such as one with an instance list, is not checked.
    if (!isDecimalInt(group.section(QLatin1Char('.'), 1), &number))
        return false;
    ReadLocker locker(&recordsLock);
    const auto it = rdsMap.constFind(number);
    if (it == rdsMap.cend() || (ert ? it->rtgrp : it->ertg) != type)
        return false;
    keyInfo.name = ert ? QStringLiteral("RT+") : QStringLiteral("eRT");
    return true;
}

// 0 switches TMC off; any other number must name a TMC source, or 3A and
// 8A would stop without a word.
bool FMSettings::namesTmcSource(qint64 number) const
{
    if (number == 0)
        return true;
    ReadLocker locker(&recordsLock);
    return tmcMap.contains(int(number));
}

// A channel whose carrier lies outside the band cannot be switched on: the
// refusal names the band, as a frequency outside it is refused.
bool FMSettings::frequencyInBand(const QString& usedKey)
{
    int number = 0;
    // Only the instance number is used; resolveKey() fills it with the channel number.
    resolveKey(usedKey, &number);
    takeRule(ParameterSchema::info(QStringLiteral("channel.freq")));
    const double freq = channel(number).freq;
    // On refusal keyInfo keeps channel.freq's bounds. On success channel.used's rule is put back.
    if (freq >= keyInfo.min && freq <= keyInfo.max) {
        takeRule(ParameterSchema::info(QStringLiteral("channel.used")));
        return true;
    }
    return false;
}

int FMSettings::set(const QString& keyPath, const QVariant& value, bool notify, QObject* sender)
{
    const QString n = normalizeKey(keyPath);
    QString prefix;
    QString rest;
    // parseKey() expands the instance list. A key without one is written once, with its own
    // notification.
    const QList<int> instances = parseKey(n, prefix, rest);
    // lastWritten ends as the stored form of the last instance that was accepted or found
    // unchanged.
    lastWritten = value;
    if (instances.isEmpty())
        return writeOne(n, value, notify, sender, lastWritten);

    // "channel.*.freq" or "channel.x.freq" name no channel at all.
    if (!rangesWithinFamily(n) ||
        std::none_of(instances.cbegin(), instances.cend(), [](int i) { return i >= 1; }) ||
        !channelInstancesExist(prefix, instances))
        return UnknownKey;

    QList<int> changed;
    QStringList words;
    QVariant published = value;
    int code = UnknownKey;
    // Instances are written without notification. Unchanged ones are passed over, and the first
    // other refusal stops the loop, while earlier instances stay written. The code returned is the
    // last instance's. With "channel.1-3/gain", channel 1 written and channel 3 unchanged, the
    // call returns Unchanged.
    for (int instance : instances) {
        if (instance < 1)
            continue;
        const QString key = prefix + QString::number(instance) + rest;
        QVariant written;
        code = writeOne(key, value, false, nullptr, written);
        if (code == NoError || code == Unchanged)
            lastWritten = written;
        if (code == NoError) {
            published = written;
            if (!changed.contains(instance))
                changed.append(instance);
            // syncTMCWord() may name one more key the write affected. It is published after the
            // pattern with the value it now holds.
            const QString word = syncTMCWord(key);
            if (!word.isEmpty())
                words.append(word);
        } else if (code != Unchanged) {
            break;
        }
    }
    // The records are current before anyone hears of the change: a board
    // thread reads them as soon as a notification arrives.
    reloadGroup(prefix, changed);
    if (notify && !changed.isEmpty()) {
        // One notification for the whole key path, carrying the value last written, goes out for
        // all changed instances.
        publishPattern(keyPath, published, changed, sender);
        for (const QString& word : std::as_const(words))
            publish(word, Settings::value(word));
    }
    return code;
}

int FMSettings::readInteger(const QString& schemaKey, const QString& text, int& number)
{
    // keyInfo keeps the key's rule, so after OutOfRange errorText() names its bounds.
    takeRule(ParameterSchema::info(schemaKey));
    const ValueRule::Result read = ValueRule::check(keyInfo, text);
    if (read.verdict != ValueRule::Verdict::Valid)
        return OutOfRange;
    number = int(read.number);
    return NoError;
}

bool FMSettings::channelInstancesExist(const QString& prefix, const QList<int>& instances)
{
    static const QStringList kChannelFamilies{
        QStringLiteral("channel."), QString(RunTimeKeys::kChannelStatus) + QLatin1Char('.')};
    // Only families numbered by channel are checked; every other prefix passes.
    if (!kChannelFamilies.contains(prefix))
        return true;
    return std::all_of(instances.cbegin(), instances.cend(),
                       [](int i) { return i >= 1 && i <= kChannelCount; });
}

// The board values live in the group "board" of the file, which no
// instance list names: "board.band" is stored as board/band.
QVariant FMSettings::boardValue(const QString& keyPath) const
{
    const QString key = normalizeKey(keyPath);
    if (!key.startsWith(QLatin1String("board.")) || key.contains(QLatin1Char('/')))
        return QVariant();
    // Strips "board." so "board.band" and "board.attn" come from band() and attenuation(), and
    // other names from the file group "board".
    const QString name = key.mid(6);
    if (name == QLatin1String("band"))
        return band();
    if (name == QLatin1String("attn"))
        return attenuation();
    return rawValue(QStringLiteral("board/") + name);
}

QVariant FMSettings::get(const QString& keyPath) const
{
    // A linked EON row's AF list is derived in memory; the file may hold an
    // older one until the EON table is saved.
    const QStringList parts = normalizeKey(keyPath).split(QLatin1Char('/'));
    // Matches "rds.N/eon/M/af". Only a linked row (channel != 0) answers from memory; otherwise
    // the stored key is read below.
    if (parts.size() == 4 && parts[1] == QLatin1String("eon") && parts[3] == QLatin1String("af") &&
        parts[0].startsWith(QLatin1String("rds."))) {
        bool sourceOk = false;
        bool rowOk = false;
        const int id = parts[0].mid(4).toInt(&sourceOk);
        const int row = parts[2].toInt(&rowOk);
        ReadLocker locker(&recordsLock);
        const auto it = rdsMap.constFind(id);
        if (sourceOk && rowOk && it != rdsMap.cend() && row >= 0 && row < it->eon.size() &&
            it->eon[row].channel != 0)
            return pairsToText(it->eon[row].af);
    }
    // Order of answers: stored key in its normal form, then board values, then the in-memory
    // record of the instance's family. A key none of them knows gives an invalid QVariant.
    if (contains(keyPath))
        return normalValue(keyPath, value(keyPath));
    const QVariant board = boardValue(keyPath);
    if (board.isValid())
        return board;
    int instance = 0;
    resolveKey(keyPath, &instance);
    if (instance > 0) {
        // Channel numbers above kChannelCount fall through to the empty answer.
        if (keyPath.startsWith(QLatin1String("channel")) && instance <= kChannelCount)
            return channelField(channel(instance), lastPart(keyPath));
        if (keyPath.startsWith(QLatin1String("rds"))) {
            ReadLocker locker(&recordsLock);
            const auto it = rdsMap.constFind(instance);
            if (it != rdsMap.cend())
                return rdsField(*it, lastPart(keyPath));
        }
        if (keyPath.startsWith(QLatin1String("tmc"))) {
            ReadLocker locker(&recordsLock);
            const auto it = tmcMap.constFind(instance);
            if (it != tmcMap.cend())
                return tmcField(*it, lastPart(keyPath));
        }
    }
    qCDebug(lcSettings, "get empty %s", qPrintable(keyPath));
    return QVariant();
}

// A number as the store would have written it: a file may hold a plain
// fraction such as "95.000", which GET answers as the "95" sent.
QVariant FMSettings::normalValue(const QString& keyPath, const QVariant& stored)
{
    const QString schemaKey = resolveKey(keyPath);
    if (!ParameterSchema::contains(schemaKey))
        return stored;
    const KeyInfo info = ParameterSchema::info(schemaKey);
    // Only single double values are rewritten. An unreadable stored value is returned as the file
    // holds it.
    if (info.isList() || info.valueType() != KeyInfo::Double)
        return stored;
    const ValueRule::Result read = ValueRule::check(info, stored.toString());
    return read.verdict == ValueRule::Verdict::Unreadable ? stored : QVariant(read.normal);
}

QStringList FMSettings::knownKeys(const QString& path) const
{
    // Answers in three stages, each used only when the one before found nothing. First come the
    // stored sub-keys of path. Then come the groups starting with path. Last comes path itself,
    // when it names a non-list key of an existing instance.
    QStringList result;
    if (!path.isEmpty()) {
        QList<int> numbered;
        QStringList named;
        for (const QString& key : rawAllKeys(path)) {
            int number = 0;
            if (isDecimalInt(key, &number))
                numbered.append(number);
            else
                named.append(key);
        }
        // Numbered sub-keys sort by value, so 10 follows 2. Named ones follow in the order they
        // were read.
        std::sort(numbered.begin(), numbered.end());
        for (int number : numbered)
            result.append(path + QLatin1Char('.') + QString::number(number));
        for (const QString& key : named)
            result.append(path + QLatin1Char('.') + key);
        if (!result.isEmpty())
            return result;
    }

    static const QStringList kFamilies{QStringLiteral("channel."), QStringLiteral("audio."),
                                       QStringLiteral("playlist."), QStringLiteral("rds."),
                                       QStringLiteral("tmc.")};
    struct Numbered
    {
        int family;
        int number;
        QString name;
    };
    QList<Numbered> numberedGroups;
    QStringList otherGroups;
    for (const QString& group : rawGroupsStartingWith(path)) {
        const qsizetype dot = group.indexOf(QLatin1Char('.'));
        const QString numberText = dot < 0 ? group : group.mid(dot + 1);
        int number = 0;
        // A group without a dot, or from a family not in the list, counts as other. Groups
        // "rds.10", "audio.2", "rds.2" and "misc" list as audio.2, rds.2, rds.10, misc.
        const int family = dot < 0 ? -1 : int(kFamilies.indexOf(group.left(dot + 1)));
        if (family >= 0 && isDecimalInt(numberText, &number))
            numberedGroups.append({family, number, group});
        else
            otherGroups.append(group);
    }
    std::stable_sort(numberedGroups.begin(), numberedGroups.end(),
                     [](const Numbered& a, const Numbered& b) {
                         return a.family != b.family ? a.family < b.family : a.number < b.number;
                     });
    for (const Numbered& group : numberedGroups)
        result.append(group.name);
    result.append(otherGroups);
    if (!result.isEmpty())
        return result;

    int instance = 0;
    const QString schemaKey = resolveKey(path, &instance);
    if (ParameterSchema::contains(schemaKey) && !ParameterSchema::info(schemaKey).isList()) {
        qCDebug(lcSettings, "known \"%s\" \"%s\" %d", qPrintable(path), qPrintable(schemaKey),
                instance);
        QString prefix;
        QString rest;
        const QList<int> instances = parseKey(normalizeKey(path), prefix, rest);
        if (instance > 0 && channelInstancesExist(prefix, instances))
            result.append(path);
    }
    return result;
}

QString FMSettings::help(const QString& path) const
{
    const QString schemaKey = resolveKey(path);
    if (!ParameterSchema::contains(schemaKey))
        return QString();
    const KeyInfo info = ParameterSchema::info(schemaKey);
    // The help text is followed by the range, the unit and the kind. A ranged integer key with
    // bounds 0 and 15 and no unit ends " [0..15] (integer)". An unranged list with three values
    // per item ends "(list of 3 integer)".
    QString line = info.help;
    if (info.hasRange())
        line +=
            QStringLiteral(" [%1..%2]").arg(helpBound(info, info.min), helpBound(info, info.max));
    if (!info.unit.isEmpty())
        line += QLatin1Char(' ') + info.unit;
    if (info.type != KeyInfo::None) {
        line += QStringLiteral(" (");
        if (info.isList()) {
            line += QStringLiteral("list of ");
            if (!info.hasRange() && info.step != 0)
                line += QString::number(info.step, 'g', 6) + QLatin1Char(' ');
        }
        line += typeName(info) + QLatin1Char(')');
    }
    return line;
}

int FMSettings::add(const QString& keyPath, const QVariant& item)
{
    QString key = normalizeKey(keyPath);
    // Items of an instance that cannot exist would land in a group that no
    // reader loads and no DEL removes.
    if (!plainInstance(key))
        return UnknownKey;
    const QString schemaKey = resolveKey(key);
    if (!ParameterSchema::contains(schemaKey))
        return UnknownKey;
    takeRule(ParameterSchema::info(schemaKey));
    if (!keyInfo.isList())
        return NotAList;

    QString text = item.toString();
    // A family of numbered items is named with a trailing separator
    // ("rds.1.eon."), without one when its last part is no item number, or
    // by its instance alone ("tmc.1", "playlist.2").
    const bool namesFamily = schemaKey.endsWith(QLatin1Char('.')) &&
                             (!key.contains(QLatin1Char('/')) || key.endsWith(QLatin1Char('/')) ||
                              !isDecimalInt(lastPart(key)));
    // A family gets its item at the first free index: with items 0, 1 and 3 stored, the new one
    // goes to 2.
    if (namesFamily) {
        if (!key.endsWith(QLatin1Char('/')))
            key += QLatin1Char('/');
        int item = 0;
        while (item < kMaxListItems && contains(key + QString::number(item)))
            ++item;
        if (item == kMaxListItems)
            return OutOfRange;
        key += QString::number(item);
    } else {
        // A single-value list takes the new words at its end: stored "1 2" plus "3 4" gives "1 2 3
        // 4". The whole result is then checked.
        QStringList list = value(key).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        list.append(text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        text = list.join(QLatin1Char(' '));
    }
    qCInfo(lcSettings, "FMS: add [%s] [%s]", qPrintable(key), qPrintable(text));

    errorField = -1;
    QVariant written = text;
    // A copy is passed because checkListValue() may overwrite keyInfo, which the parameter would
    // otherwise refer to.
    const int code = checkListValue(KeyInfo(keyInfo), text, written);
    if (code != NoError)
        return code;
    text = written.toString();
    // Stored without notification. The records are reloaded first, then published, so a reader
    // that hears of the item finds it in memory.
    if (!setValue(key, text, false, nullptr))
        return Unchanged;

    QString prefix;
    QString rest;
    const QList<int> instances = parseKey(key, prefix, rest);
    reloadGroup(prefix, instances);
    publish(key, text);
    return NoError;
}

void FMSettings::moveListItem(const QString& from, const QString& to)
{
    // The target is cleared first, then takes the item's value and each sub-key rawAllKeys()
    // lists. Raw writes send no notifications.
    rawRemove(to);
    rawStore(to, rawValue(from));
    for (const QString& sub : rawAllKeys(from))
        rawStore(to + QLatin1Char('/') + sub, rawValue(from + QLatin1Char('/') + sub));
}

int FMSettings::del(const QString& keyPath)
{
    const QString key = normalizeKey(keyPath);
    // Only keys inside a group (with a slash) name a list item.
    if (!key.contains(QLatin1Char('/')))
        return UnknownKey;
    QString lookup = key;
    if (lookup.endsWith(QLatin1Char('*')))
        lookup.chop(1);
    const QString schemaKey = resolveKey(lookup);
    if (!ParameterSchema::contains(schemaKey))
        return UnknownKey;
    takeRule(ParameterSchema::info(schemaKey));
    if (!keyInfo.isList())
        return NotAList;

    const QString base = key.left(key.lastIndexOf(QLatin1Char('/')) + 1);
    if (!contains(key)) {
        // A trailing '*' removes items 0, 1, … for as long as they follow without a gap, each with
        // its own notification. NotSet is returned when item 0 is missing.
        if (!key.endsWith(QLatin1Char('*')))
            return NotSet;
        qCInfo(lcSettings, "FMS: del %s", qPrintable(key));
        int item = 0;
        while (contains(base + QString::number(item)))
            remove(base + QString::number(item++), true);
        if (item == 0)
            return NotSet;
    } else {
        int index = 0;
        // A last part that is no item number is removed as a single key.
        if (!isDecimalInt(key.mid(base.size()), &index) || index < 0) {
            remove(key, true);
        } else {
            // Later items move up one place with their sub-keys (eon/M/ps).
            int j = index + 1;
            // With items 0..4, deleting 1 moves 2 to 1, 3 to 2 and 4 to 3, then drops the old item
            // 4.
            for (; contains(base + QString::number(j)); ++j)
                moveListItem(base + QString::number(j), base + QString::number(j - 1));
            rawRemove(base + QString::number(j - 1));
            // The moves were raw writes, so the store is marked changed by hand for them to reach
            // the file.
            dirty.store(true, std::memory_order_release);
        }
    }
    QString prefix;
    QString rest;
    const QList<int> instances = parseKey(key, prefix, rest);
    reloadGroup(prefix, instances);
    // A single null notification of the named key covers the delete; the moved items are not
    // published one by one.
    publish(key, QVariant());
    return NoError;
}
