#include "settings/KeyCommands.h"

#include "settings/AirLimits.h"
#include "settings/FMSettings.h"
#include "settings/ListCodecs.h"
#include "settings/OdaGroupOwner.h"
#include "settings/ParameterSchema.h"
#include "settings/ProjectRecords.h"
#include "settings/RdsCodings.h"
#include "settings/ReadLocker.h"
#include "settings/RunTimeKeys.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceWriter.h"
#include "settings/ValueRule.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

// The result codes are the store's.
using enum FMSettings::Code;

namespace {

constexpr const char* kOdaRows = "rds.oda.";

constexpr int kMaxListItems = 512;

// Bounds in error texts: hexadecimal keys in lower-case base 16, integers
// in all their digits, others in the general format with six significant
// digits.
QString errorBound(const KeyInfo& info, double bound)
{
    if (info.valueType() == KeyInfo::Hex)
        return QString::number(qint64(std::lround(bound)), 16);
    if (info.valueType() == KeyInfo::Integer || info.valueType() == KeyInfo::IdLink)
        return QString::number(qint64(std::llround(bound)));
    return QString::number(bound, 'g', 6);
}

// Writes the instance number of a stored key in plain decimal; false when
// the key names no instance from 1 upward ("tmc.", "tmc.0", "playlist.-1",
// "tmc.1,2"). The number itself is read: parseKey takes "-1" for the range
// 0-1.
bool plainInstance(QString& key)
{
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const qsizetype slash = key.indexOf(QLatin1Char('/'), dot);
    const qsizetype end = slash < 0 ? key.size() : slash;
    int number = 0;
    if (!KeyCommands::isDecimalInt(key.mid(dot + 1, end - dot - 1), &number) || number < 1)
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
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'), dot);
    const QString instanceText = storedKey.mid(dot + 1, slash < 0 ? -1 : slash - dot - 1);
    for (const QString& item : instanceText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.contains(QLatin1Char('-')))
            continue;
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() != 2)
            return false;
        for (const QString& end : ends) {
            int number = 0;
            if (!KeyCommands::isDecimalInt(end, &number) || number < 1 ||
                number > Settings::kMaxInstance)
                return false;
        }
    }
    return true;
}

} // namespace

KeyCommands::KeyCommands(FMSettings& store, const ProjectRecords& records, SourceWriter& sources,
                         std::function<void()> markChanged)
    : store(store), records(records), sources(sources), markChanged(std::move(markChanged))
{
}

bool KeyCommands::isDecimalInt(const QString& text, int* value)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok && value)
        *value = number;
    return ok;
}

QString KeyCommands::lastPart(const QString& key)
{
    QString text = key;
    text.replace(QLatin1Char('/'), QLatin1Char('.'));
    return text.section(QLatin1Char('.'), -1).toLower();
}

QString KeyCommands::resolveKey(QString keyPath, int* instance)
{
    keyPath.replace(QLatin1Char('/'), QLatin1Char('.'));
    keyPath = keyPath.toLower();

    QStringList parts = keyPath.split(QLatin1Char('.'));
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
        if (dot + 1 >= key.size())
            continue;
        const QString head = key.left(dot + 1);
        if (!ParameterSchema::contains(head))
            continue;
        return isDecimalInt(key.mid(dot + 1)) ? head : key;
    }
    return key;
}

QString KeyCommands::errorText(int code) const
{
    switch (code) {
    case NoError:
        return tr("no error occurred");
    case UnknownKey:
        return tr("key is unknown");
    case OutOfRange: {
        const QString limit = limitText();
        if (errorField < 0)
            return limit;
        return tr("field %1 (%2): ").arg(errorField + 1).arg(keyInfo.name) + limit;
    }
    case NoSource:
        return tr("names no %1 source").arg(keyInfo.unit);
    case Unchanged:
        return tr("data did not change");
    case WrongCount:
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

QString KeyCommands::refusalText(int code, const KeyInfo& rule, int field)
{
    keyInfo = rule;
    errorField = field;
    return errorText(code);
}

void KeyCommands::takeRule(const KeyInfo& rule)
{
    keyInfo = rule;
    errorField = -1;
}

QString KeyCommands::limitText() const
{
    return limitTextOf(keyInfo);
}

// The limit a refused value broke, in the words of the rule that holds it.
QString KeyCommands::limitTextOf(const KeyInfo& rule)
{
    const QString range =
        QStringLiteral("%1..%2").arg(errorBound(rule, rule.min), errorBound(rule, rule.max));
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

int KeyCommands::setOne(const QString& key, const QVariant& value, bool notify, QObject* sender)
{
    QVariant written;
    return writeOne(key, value, notify, sender, written);
}

// The value is stored in its normal form, which written receives for the
// notification.
int KeyCommands::writeOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                          QVariant& written)
{
    const QString schemaKey = resolveKey(key);
    if (!ParameterSchema::contains(schemaKey))
        return UnknownKey;
    takeRule(ParameterSchema::info(schemaKey));
    const KeyInfo info = keyInfo;
    const QString text = value.toString();
    written = value;

    if (info.isList()) {
        if (schemaKey.endsWith(QLatin1Char('.')) && !store.contains(key))
            return UseAdd;
        const int code = checkListValue(info, text, written);
        if (code != NoError)
            return code;
        if (schemaKey == QLatin1String(kOdaRows) && odaRowTypeTaken(key, written.toString()))
            return OutOfRange;
    } else if (info.hasRange()) {
        if (info.valueType() == KeyInfo::String) {
            const qsizetype length = text.size();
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
            if (store.contains(key) &&
                ValueRule::check(info, store.value(key).toString()).normal == read.normal)
                return Unchanged;
            if (schemaKey == QLatin1String("channel.used") && read.number != 0 &&
                !frequencyInBand(key))
                return OutOfRange;
            if (schemaKey == QLatin1String("rds.tmcsi") && !namesTmcSource(qint64(read.number)))
                return NoSource;
            if (info.domain == KeyInfo::OdaTypeA &&
                sharesOdaGroup(key, schemaKey, qint64(read.number)))
                return OutOfRange;
            if (info.domain == KeyInfo::OdaTypeA)
                moveGroupRate(key, schemaKey, int(read.number));
        }
    }
    if (!info.isList() && info.valueType() == KeyInfo::String && info.domain != KeyInfo::AnyValue) {
        const int code = checkText(key, info, text);
        if (code != NoError)
            return code;
    }
    return store.setValue(key, written, notify, sender) ? NoError : Unchanged;
}

// One list item, or a list of single values, against the rules of its
// fields; written receives the normal form. The code names what broke.
int KeyCommands::checkListValue(const KeyInfo& info, const QString& text, QVariant& written)
{
    const QStringList values = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A tag's text may hold blanks: its item has at least its count.
    const qsizetype count = std::lround(info.step);
    if (!info.hasRange() && info.step > 1 && values.size() != count &&
        !(info.lastFieldRepeats && values.size() > count))
        return WrongCount;
    if (!info.hasRange() && info.fields.empty())
        return NoError;
    const ValueRule::ItemResult read = ValueRule::checkItem(info, text);
    if (read.verdict == ValueRule::Verdict::WrongCount)
        return WrongCount;
    if (read.verdict != ValueRule::Verdict::Valid) {
        keyInfo = read.rule;
        errorField = read.field;
        return OutOfRange;
    }
    // A tag's text keeps its blanks as typed.
    const bool hasText =
        std::any_of(info.fields.cbegin(), info.fields.cend(),
                    [](const KeyInfo& f) { return f.valueType() == KeyInfo::String; });
    if (!hasText && read.normal != text)
        written = read.normal;
    return NoError;
}

// E.1 sends '?' for a character it has no code for.
int KeyCommands::checkText(const QString& storedKey, const KeyInfo& info, const QString& text)
{
    switch (info.domain) {
    case KeyInfo::CodingName:
        return RdsCodings::isKnown(text.toUtf8()) ? NoError : OutOfRange;
    case KeyInfo::CrtText:
    case KeyInfo::ErtText:
    case KeyInfo::LongPsText: {
        const QByteArray coding = codingOf(store, storedKey, info.domain);
        const bool encodes = info.domain == KeyInfo::CrtText
                                 ? RdsCodings::shortTextEncodes(text, coding)
                                 : RdsCodings::longTextEncodes(text, coding);
        if (encodes)
            return NoError;
        keyInfo.name = codingWord(info.domain, coding);
        return OutOfRange;
    }
    default:
        return NoError;
    }
}

// The coding a text goes out in, as a refusal names it.
QString KeyCommands::codingWord(int domain, const QByteArray& coding)
{
    if (domain == KeyInfo::CrtText && RdsCodings::usesE1Table(coding))
        return QStringLiteral("E.1");
    if (!RdsCodings::codecNamed(coding))
        return QStringLiteral("UTF-8");
    return QString::fromUtf8(coding);
}

QString KeyCommands::itemRefusal(const QString& schemaKey, const QString& text)
{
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
QByteArray KeyCommands::codingOf(const Settings& store, const QString& storedKey, int domain)
{
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    const char* name = domain == KeyInfo::ErtText      ? "/enc"
                       : domain == KeyInfo::LongPsText ? "/clps"
                                                       : "/crt";
    const QVariant coding = store.rawValue(group + QLatin1String(name));
    return coding.isValid() ? coding.toString().toUtf8() : QByteArray(RdsCodings::kUnchosen);
}

// eRT and RT+ in one group type: the scheduler sends that type for one of
// them only, and 3A announces both in it. An ODA row in the type would go
// out in the same slots.
bool KeyCommands::sharesOdaGroup(const QString& storedKey, const QString& schemaKey, qint64 type)
{
    const bool ert = schemaKey == QLatin1String("rds.ertg");
    const int number = rdsNumberOf(storedKey);
    ReadLocker locker(&records.lock);
    const auto it = records.rdsMap().constFind(number);
    if (it == records.rdsMap().cend())
        return false;
    if ((ert ? it->rtgrp : it->ertg) == type) {
        keyInfo.name = ert ? QStringLiteral("RT+") : QStringLiteral("eRT");
        return true;
    }
    const bool rowInType = std::any_of(it->oda.cbegin(), it->oda.cend(), [type](const ODARow& row) {
        return OdaGroupOwner::groupCode(row) == 2 * type;
    });
    if (rowInType)
        keyInfo.name = QStringLiteral("an ODA row");
    return rowInType;
}

// An ODA row in a group type the source's eRT, RT+ or TMC fills: refused,
// with the part that fills it named.
bool KeyCommands::odaRowTypeTaken(const QString& storedKey, const QString& rowText)
{
    ODARow row;
    parseThirteenWords(row, rowText);
    const QString owner =
        records.odaGroupOwner(rdsNumberOf(storedKey), OdaGroupOwner::groupCode(row));
    if (owner.isEmpty())
        return false;
    keyInfo = ownedTypeRule(owner);
    errorField = -1;
    return true;
}

KeyInfo KeyCommands::ownedTypeRule(const QString& owner)
{
    KeyInfo rule;
    rule.domain = KeyInfo::OdaTypeA;
    rule.name = owner;
    return rule;
}

// eRT or RT+ moved to a type the rate table gives no groups: the rate of the
// type it leaves goes with it, as the RDS page moves it, so that it stays on
// air at the rate it had. A type that has a rate keeps its own.
void KeyCommands::moveGroupRate(const QString& storedKey, const QString& schemaKey, int type)
{
    const bool ert = schemaKey == QLatin1String("rds.ertg");
    const int number = rdsNumberOf(storedKey);
    std::array<GroupRate, GroupRate::kGroupCount> rates;
    int fromType = 0;
    {
        ReadLocker locker(&records.lock);
        const auto it = records.rdsMap().constFind(number);
        if (it == records.rdsMap().cend())
            return;
        rates = it->gmin;
        fromType = ert ? it->ertg : it->rtgrp;
    }
    if (fromType == type || fromType >= GroupRate::kGroupCount ||
        OdaGroupOwner::hasRate(rates[size_t(type)]) ||
        !OdaGroupOwner::hasRate(rates[size_t(fromType)]))
        return;
    rates[size_t(type)] = rates[size_t(fromType)];
    rates[size_t(fromType)] = GroupRate();
    sources.setGroupRates(number, rates);
    qCInfo(lcSettings, "FMS: %s: the rate of %dA moves to %dA", qPrintable(storedKey), fromType,
           type);
}

// The source number of a key of an RDS source ("rds.3/oda/1" -> 3); 0 for
// any other.
int KeyCommands::rdsNumberOf(const QString& storedKey)
{
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    int number = 0;
    if (!isDecimalInt(group.section(QLatin1Char('.'), 1), &number))
        return 0;
    return number;
}

// 0 switches TMC off; any other number must name a TMC source, or 3A and
// 8A would stop without a word.
bool KeyCommands::namesTmcSource(qint64 number) const
{
    if (number == 0)
        return true;
    ReadLocker locker(&records.lock);
    return records.tmcMap().contains(int(number));
}

// A channel whose carrier lies outside the band cannot be switched on: the
// refusal names the band, as a frequency outside it is refused.
bool KeyCommands::frequencyInBand(const QString& usedKey)
{
    int number = 0;
    resolveKey(usedKey, &number);
    takeRule(ParameterSchema::info(QStringLiteral("channel.freq")));
    const double freq = store.channel(number).freq;
    if (freq >= keyInfo.min && freq <= keyInfo.max) {
        takeRule(ParameterSchema::info(QStringLiteral("channel.used")));
        return true;
    }
    return false;
}

int KeyCommands::set(const QString& keyPath, const QVariant& value, bool notify, QObject* sender,
                     QVariant& lastWritten)
{
    const QString n = Settings::normalizeKey(keyPath);
    QString prefix;
    QString rest;
    const QList<int> instances = Settings::parseKey(n, prefix, rest);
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
            const QString word = sources.syncTMCWord(key);
            if (!word.isEmpty())
                words.append(word);
        } else if (code != Unchanged) {
            break;
        }
    }
    // The records are current before anyone hears of the change: a board
    // thread reads them as soon as a notification arrives.
    store.reloadGroup(prefix, changed);
    if (notify && !changed.isEmpty()) {
        store.publishPattern(keyPath, published, changed, sender);
        for (const QString& word : std::as_const(words))
            store.publish(word, store.value(word));
    }
    return code;
}

int KeyCommands::readInteger(const QString& schemaKey, const QString& text, int& number)
{
    takeRule(ParameterSchema::info(schemaKey));
    const ValueRule::Result read = ValueRule::check(keyInfo, text);
    if (read.verdict != ValueRule::Verdict::Valid)
        return OutOfRange;
    number = int(read.number);
    return NoError;
}

bool KeyCommands::channelInstancesExist(const QString& prefix, const QList<int>& instances)
{
    static const QStringList kChannelFamilies{
        QStringLiteral("channel."), QString(RunTimeKeys::kChannelStatus) + QLatin1Char('.')};
    if (!kChannelFamilies.contains(prefix))
        return true;
    return std::all_of(instances.cbegin(), instances.cend(),
                       [](int i) { return i >= 1 && i <= FMSettings::kChannelCount; });
}

int KeyCommands::add(const QString& keyPath, const QVariant& item)
{
    QString key = Settings::normalizeKey(keyPath);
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
    if (namesFamily) {
        if (!key.endsWith(QLatin1Char('/')))
            key += QLatin1Char('/');
        int item = 0;
        while (item < kMaxListItems && store.contains(key + QString::number(item)))
            ++item;
        if (item == kMaxListItems)
            return OutOfRange;
        key += QString::number(item);
    } else {
        QStringList list = store.value(key).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        list.append(text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        text = list.join(QLatin1Char(' '));
    }
    qCInfo(lcSettings, "FMS: add [%s] [%s]", qPrintable(key), qPrintable(text));

    errorField = -1;
    QVariant written = text;
    const int code = checkListValue(KeyInfo(keyInfo), text, written);
    if (code != NoError)
        return code;
    text = written.toString();
    if (schemaKey == QLatin1String(kOdaRows) && odaRowTypeTaken(key, text))
        return OutOfRange;
    if (!store.setValue(key, text, false, nullptr))
        return Unchanged;

    QString prefix;
    QString rest;
    const QList<int> instances = Settings::parseKey(key, prefix, rest);
    store.reloadGroup(prefix, instances);
    store.publish(key, text);
    return NoError;
}

void KeyCommands::moveListItem(const QString& from, const QString& to)
{
    store.rawRemove(to);
    store.rawStore(to, store.rawValue(from));
    for (const QString& sub : store.rawAllKeys(from))
        store.rawStore(to + QLatin1Char('/') + sub, store.rawValue(from + QLatin1Char('/') + sub));
}

int KeyCommands::del(const QString& keyPath)
{
    const QString key = Settings::normalizeKey(keyPath);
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
    if (!store.contains(key)) {
        if (!key.endsWith(QLatin1Char('*')))
            return NotSet;
        qCInfo(lcSettings, "FMS: del %s", qPrintable(key));
        int item = 0;
        while (store.contains(base + QString::number(item)))
            store.remove(base + QString::number(item++), true);
        if (item == 0)
            return NotSet;
    } else {
        int index = 0;
        if (!isDecimalInt(key.mid(base.size()), &index) || index < 0) {
            store.remove(key, true);
        } else {
            // Later items move up one place with their sub-keys (eon/M/ps).
            int j = index + 1;
            for (; store.contains(base + QString::number(j)); ++j)
                moveListItem(base + QString::number(j), base + QString::number(j - 1));
            store.rawRemove(base + QString::number(j - 1));
            markChanged();
        }
    }
    QString prefix;
    QString rest;
    const QList<int> instances = Settings::parseKey(key, prefix, rest);
    store.reloadGroup(prefix, instances);
    store.publish(key, QVariant());
    return NoError;
}
