#include "settings/KeyCommands.h"

#include "settings/AirLimits.h"
#include "settings/ChannelConfig.h"
#include "settings/ListCodecs.h"
#include "settings/OdaGroupOwner.h"
#include "settings/ParameterSchema.h"
#include "settings/ProjectReader.h"
#include "settings/ProjectRecords.h"
#include "settings/RdsCodings.h"
#include "settings/RdsTextRoom.h"
#include "settings/RunTimeKeys.h"
#include "settings/RunTimeValues.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/SourceWriter.h"
#include "settings/ValueRule.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

using enum KeyRefusal::Code;

namespace {

constexpr const char* kOdaRows = "rds.oda.";

constexpr int kMaxListItems = 512;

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

} // namespace

bool KeyCommands::instanceListValid(const QString& storedKey)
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

KeyCommands::KeyCommands(Settings& store, const ProjectRecords& records, SourceWriter& sources,
                         ProjectReader& reader, std::function<void()> markChanged)
    : store(store), records(records), sources(sources), reader(reader),
      markChanged(std::move(markChanged))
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

int KeyCommands::setOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                        KeyRefusal& refusal)
{
    QVariant written;
    Write write(refusal);
    return writeOne(key, value, notify, sender, written, write);
}

// The value is stored in its normal form, which written receives for the
// notification.
int KeyCommands::writeOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                          QVariant& written, Write& write)
{
    KeyRefusal& refusal = write.refusal;
    const QString schemaKey = resolveKey(key);
    if (!ParameterSchema::contains(schemaKey))
        return UnknownKey;
    refusal.takeRule(ParameterSchema::info(schemaKey));
    const KeyInfo info = refusal.rule;
    const QString text = value.toString();
    written = value;
    // The group type eRT or RT+ moves to, whose rate may follow it.
    int movedType = -1;

    if (info.isList()) {
        if (schemaKey.endsWith(QLatin1Char('.')) && !store.contains(key))
            return UseAdd;
        const int code = checkListValue(info, text, written, refusal);
        if (code != NoError)
            return code;
        if (schemaKey == QLatin1String(kOdaRows) &&
            odaRowTypeTaken(key, written.toString(), refusal))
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
                !frequencyInBand(key, refusal))
                return OutOfRange;
            if (schemaKey == QLatin1String("rds.tmcsi") && !namesTmcSource(qint64(read.number)))
                return NoSource;
            if (info.domain == KeyInfo::OdaTypeA &&
                sharesOdaGroup(key, schemaKey, qint64(read.number), refusal))
                return OutOfRange;
            if (info.domain == KeyInfo::OdaTypeA)
                movedType = int(read.number);
        }
    }
    if (const int code = checkSingleText(key, info, text, refusal); code != NoError)
        return code;
    const int code = checkOnAir(key, schemaKey, written.toString(), refusal);
    if (code != NoError)
        return code;
    if (write.dryRun)
        return store.contains(key) && Settings::sameValue(store.value(key), written) ? Unchanged
                                                                                     : NoError;
    // Only once every check has passed: a refused value moves no rate.
    if (movedType >= 0)
        moveGroupRate(key, schemaKey, movedType);
    if (!store.setValue(key, written, notify, sender))
        return Unchanged;
    if (schemaKey == QLatin1String("rds.enc"))
        followErtFlag(key, notify, sender, write.followers);
    return NoError;
}

// What the groups carry of a value: a text within its room, a layout
// under which the source's texts still go out whole, eRT bits whose UTF-8
// flag is the coding's, an AF list its method sends whole.
int KeyCommands::checkOnAir(const QString& key, const QString& schemaKey, const QString& value,
                            KeyRefusal& refusal)
{
    const QString field = lastPart(key);
    if (!textsGoOutWhole(key, schemaKey, value, refusal))
        return OutOfRange;
    if (schemaKey == QLatin1String("rds.ertb") && !ertFlagMatches(key, value, refusal))
        return OutOfRange;
    if ((schemaKey == QLatin1String("rds.afs") || schemaKey == QLatin1String("rds.afu")) &&
        !afListSent(store, key, field, value, refusal))
        return OutOfRange;
    return NoError;
}

// One list item, or a list of single values, against the rules of its
// fields; written receives the normal form. The code names what broke.
int KeyCommands::checkListValue(const KeyInfo& info, const QString& text, QVariant& written,
                                KeyRefusal& refusal)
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
        refusal.rule = read.rule;
        refusal.field = read.field;
        return OutOfRange;
    }
    const int labelBits = AirLimits::tmcLabelBits(info, read.normal);
    if (labelBits > AirLimits::kTmcFreeFormatBits) {
        refusal.wording = tr("labels take %1 bits, the free format of a message carries %2")
                              .arg(labelBits)
                              .arg(AirLimits::kTmcFreeFormatBits);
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
int KeyCommands::checkText(const Settings& store, const QString& storedKey, const KeyInfo& info,
                           const QString& text, KeyRefusal& refusal)
{
    switch (info.domain) {
    case KeyInfo::CodingName:
        return RdsCodings::isKnown(text.toUtf8(), lastPart(storedKey) == QLatin1String("crt"))
                   ? NoError
                   : OutOfRange;
    case KeyInfo::CrtText:
        if (storedKey.startsWith(QLatin1String("tmc."), Qt::CaseInsensitive))
            return checkProviderName(store, storedKey, text, refusal);
        [[fallthrough]];
    case KeyInfo::ErtText:
    case KeyInfo::LongPsText:
        return checkCoded(info.domain, text, RdsTextRoom::codingOf(store, storedKey, info.domain),
                          refusal);
    default:
        return NoError;
    }
}

int KeyCommands::checkCoded(int domain, const QString& text, const QByteArray& coding,
                            KeyRefusal& refusal)
{
    const bool encodes = domain == KeyInfo::CrtText ? RdsCodings::shortTextEncodes(text, coding)
                                                    : RdsCodings::longTextEncodes(text, coding);
    if (encodes)
        return NoError;
    refusal.rule.name = KeyRefusal::codingWord(domain, coding);
    return OutOfRange;
}

// A single text with a rule for its characters (a coding's name, a text
// in a coding) held to it; any other key passes.
int KeyCommands::checkSingleText(const QString& storedKey, const KeyInfo& info, const QString& text,
                                 KeyRefusal& refusal) const
{
    if (info.isList() || info.valueType() != KeyInfo::String || info.domain == KeyInfo::AnyValue)
        return NoError;
    return checkText(store, storedKey, info, text, refusal);
}

// A text longer than its groups carry goes out cut; the refusal names the
// room in bytes, as the encoder counts it.
bool KeyCommands::textFits(const Settings& store, const QString& storedKey, const QString& text,
                           KeyRefusal& refusal)
{
    const QString field = RdsTextRoom::fieldOf(storedKey);
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    // A provider name is sent with the coding of each source carrying it.
    QList<RdsTextRoom::Layout> layouts;
    if (field == QLatin1String("spn")) {
        for (const QString& source : providerCarriers(store, group))
            layouts.append(RdsTextRoom::storedLayout(store, source));
    }
    if (layouts.isEmpty())
        layouts.append(field == QLatin1String("spn") ? RdsTextRoom::Layout()
                                                     : RdsTextRoom::storedLayout(store, group));
    for (const RdsTextRoom::Layout& layout : std::as_const(layouts)) {
        if (!textFits(layout, field, text, refusal))
            return false;
    }
    return true;
}

bool KeyCommands::textFits(const RdsTextRoom::Layout& layout, const QString& field,
                           const QString& text, KeyRefusal& refusal)
{
    if (RdsTextRoom::fits(layout, field, text))
        return true;
    refusal.wording = tr("data out of range [0..%1]").arg(RdsTextRoom::room(layout, field));
    return false;
}

// A text within its room, or a layout under which the source's stored
// texts still go out whole.
bool KeyCommands::textsGoOutWhole(const QString& storedKey, const QString& schemaKey,
                                  const QString& value, KeyRefusal& refusal)
{
    if (!RdsTextRoom::fieldOf(storedKey).isEmpty())
        return textFits(store, storedKey, value, refusal);
    const QString field = lastPart(storedKey);
    return !schemaKey.startsWith(QLatin1String("rds.")) || !RdsTextRoom::isLayoutKey(field) ||
           layoutKeepsTexts(storedKey, field, value, refusal);
}

QString KeyCommands::editRefusal(const QString& storedKey, const QString& value)
{
    const QString schemaKey = resolveKey(storedKey);
    if (!ParameterSchema::contains(schemaKey))
        return QString();
    KeyRefusal refusal(ParameterSchema::info(schemaKey));
    if (refusal.rule.domain == KeyInfo::OdaTypeA &&
        sharesOdaGroup(storedKey, schemaKey, value.toLongLong(), refusal))
        return refusal.text(OutOfRange);
    if (checkSingleText(storedKey, KeyInfo(refusal.rule), value, refusal) != NoError)
        return refusal.text(OutOfRange);
    return textsGoOutWhole(storedKey, schemaKey, value, refusal) ? QString()
                                                                 : refusal.text(OutOfRange);
}

void KeyCommands::followGroupType(const QString& storedKey, int type)
{
    const QString schemaKey = resolveKey(storedKey);
    if (ParameterSchema::info(schemaKey).domain == KeyInfo::OdaTypeA)
        moveGroupRate(storedKey, schemaKey, type);
}

// The stored texts of a source ("rds.3/ps", its EON rows' PS and the
// provider name of its TMC source), as their keys and fields.
QList<std::pair<QString, QString>> KeyCommands::storedTexts(const Settings& store,
                                                            const QString& group)
{
    QList<std::pair<QString, QString>> texts;
    for (const QString& field : RdsTextRoom::textFields()) {
        const QString key = group + QLatin1Char('/') + field;
        if (store.rawValue(key).isValid())
            texts.append({key, field});
    }
    for (int row : store.rawNumberedKeys(group + QLatin1String("/eon"))) {
        const QString key = group + QStringLiteral("/eon/%1/ps").arg(row);
        if (store.rawValue(key).isValid())
            texts.append({key, QStringLiteral("eonps")});
    }
    const int tmc = store.rawValue(group + QLatin1String("/tmcsi")).toString().toInt();
    const QString spn = QStringLiteral("tmc.%1/spn").arg(tmc);
    if (tmc > 0 && store.rawValue(spn).isValid())
        texts.append({spn, QStringLiteral("spn")});
    return texts;
}

// A coding, scrolling or group choice under which a stored text that goes
// out whole now would lose characters or be cut: refused, naming the text.
bool KeyCommands::layoutKeepsTexts(const QString& storedKey, const QString& field,
                                   const QString& value, KeyRefusal& refusal)
{
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    const RdsTextRoom::Layout now = RdsTextRoom::storedLayout(store, group);
    const RdsTextRoom::Layout next = RdsTextRoom::changed(now, field, value);
    for (const auto& [key, textField] : storedTexts(store, group)) {
        const QString text = store.rawValue(key).toString();
        const QString shown = Settings::shownKey(key);
        if (RdsTextRoom::encodes(now, textField, text) &&
            !RdsTextRoom::encodes(next, textField, text)) {
            const int domain = textField == QLatin1String("lps") ? KeyInfo::LongPsText
                               : textField.startsWith(QLatin1String("rt")) &&
                                       (textField.endsWith(u'c') || textField.endsWith(u'd'))
                                   ? KeyInfo::ErtText
                                   : KeyInfo::CrtText;
            const QByteArray coding = domain == KeyInfo::LongPsText ? next.clps
                                      : domain == KeyInfo::ErtText  ? next.enc
                                                                    : next.crt;
            refusal.wording = tr("%1 has characters the coding %2 cannot carry")
                                  .arg(shown, KeyRefusal::codingWord(domain, coding));
            return false;
        }
        if (RdsTextRoom::fits(now, textField, text) && !RdsTextRoom::fits(next, textField, text)) {
            refusal.wording = tr("%1 would be cut: data out of range [0..%2]")
                                  .arg(shown)
                                  .arg(RdsTextRoom::room(next, textField));
            return false;
        }
    }
    return true;
}

// The RDS sources whose TMC source is the group ("tmc.2").
QStringList KeyCommands::providerCarriers(const Settings& store, const QString& tmcGroup)
{
    QStringList carriers;
    const QString number = tmcGroup.section(QLatin1Char('.'), 1);
    for (const QString& group : store.rawChildGroups(QString())) {
        if (group.startsWith(QLatin1String("rds."), Qt::CaseInsensitive) &&
            store.rawValue(group + QLatin1String("/tmcsi")).toString().trimmed() == number)
            carriers.append(group);
    }
    return carriers;
}

// Group 8A sends the provider name in the RadioText coding of the source
// that carries the TMC source: the name must have codes in each.
int KeyCommands::checkProviderName(const Settings& store, const QString& storedKey,
                                   const QString& text, KeyRefusal& refusal)
{
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    QList<QByteArray> codings;
    for (const QString& source : providerCarriers(store, group))
        codings.append(
            RdsTextRoom::codingOf(store, source + QLatin1String("/crt"), KeyInfo::CrtText));
    if (codings.isEmpty())
        codings.append(QByteArray(RdsCodings::kUnchosen));
    for (const QByteArray& coding : std::as_const(codings)) {
        if (RdsCodings::shortTextEncodes(text, coding))
            continue;
        refusal.rule.name = KeyRefusal::codingWord(KeyInfo::CrtText, coding);
        return OutOfRange;
    }
    return NoError;
}

// 3A announces eRT with bit 0 of ertb as the UTF-8 flag, which the encoder
// takes from the coding enc: a value that says otherwise would go out
// changed.
bool KeyCommands::ertFlagMatches(const QString& storedKey, const QString& value,
                                 KeyRefusal& refusal)
{
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    const bool utf8 = RdsCodings::isUtf8Text(RdsTextRoom::codingOf(store, group, KeyInfo::ErtText));
    if (bool(value.toInt() & 1) == utf8)
        return true;
    refusal.wording =
        tr("bit 0 is the UTF-8 flag of the coding enc (%1): must be %2")
            .arg(KeyRefusal::codingWord(KeyInfo::ErtText,
                                        RdsTextRoom::codingOf(store, group, KeyInfo::ErtText)))
            .arg(int(utf8));
    return false;
}

// A new eRT coding takes its UTF-8 flag into ertb, as the RDS page does.
void KeyCommands::followErtFlag(const QString& encKey, bool notify, QObject* sender,
                                QStringList& followers)
{
    const QString group = encKey.section(QLatin1Char('/'), 0, 0);
    const QString key = group + QLatin1String("/ertb");
    const bool utf8 = RdsCodings::isUtf8Text(RdsTextRoom::codingOf(store, group, KeyInfo::ErtText));
    const QVariant stored = store.rawValue(key);
    const int bits = stored.isValid() ? stored.toString().toInt() : RDSSource().ertb;
    const int next = utf8 ? (bits | 1) : (bits & ~1);
    // A SET over instances writes without notifying and publishes both
    // once the records hold them.
    if ((next != bits || !stored.isValid()) &&
        store.setValue(key, QString::number(next), notify, sender) && !notify)
        followers.append(key);
}

// Method A sends one list of at most 24 alternatives and has no place for
// the head of a list of method B (a negative entry).
bool KeyCommands::afListSent(const Settings& store, const QString& storedKey, const QString& field,
                             const QString& value, KeyRefusal& refusal)
{
    const QString group = storedKey.section(QLatin1Char('/'), 0, 0);
    const int afu = field == QLatin1String("afu")
                        ? value.toInt()
                        : store.rawValue(group + QLatin1String("/afu"), 10).toString().toInt();
    if (afu & AirLimits::kAfMethodB)
        return true;
    const QString list = field == QLatin1String("afs")
                             ? value
                             : store.rawValue(group + QLatin1String("/afs")).toString();
    const KeyInfo rule = ParameterSchema::info(QStringLiteral("rds.afs"));
    QStringList distinct;
    for (const QString& entry : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (ValueRule::check(rule, entry).verdict != ValueRule::Verdict::Valid)
            continue;
        if (entry.startsWith(QLatin1Char('-'))) {
            refusal.wording =
                tr("%1 heads a list of AF method B, which method A does not send").arg(entry);
            return false;
        }
        if (!distinct.contains(entry))
            distinct.append(entry);
    }
    if (distinct.size() <= AirLimits::kMethodAAlternatives)
        return true;
    refusal.wording = tr("AF method A sends at most %1 frequencies, the list has %2")
                          .arg(AirLimits::kMethodAAlternatives)
                          .arg(distinct.size());
    return false;
}

// eRT and RT+ in one group type: the scheduler sends that type for one of
// them only, and 3A announces both in it. An ODA row in the type would go
// out in the same slots.
bool KeyCommands::sharesOdaGroup(const QString& storedKey, const QString& schemaKey, qint64 type,
                                 KeyRefusal& refusal)
{
    const bool ert = schemaKey == QLatin1String("rds.ertg");
    const int number = rdsNumberOf(storedKey);
    const std::optional<RDSSource> it = records.findRDS(number);
    if (!it)
        return false;
    if ((ert ? it->rtgrp : it->ertg) == type) {
        refusal.rule.name = ert ? QStringLiteral("RT+") : QStringLiteral("eRT");
        return true;
    }
    const bool rowInType = std::any_of(it->oda.cbegin(), it->oda.cend(), [type](const ODARow& row) {
        return !row.held() && OdaGroupOwner::groupCode(row) == 2 * type;
    });
    if (rowInType)
        refusal.rule.name = QStringLiteral("an ODA row");
    return rowInType;
}

// An ODA row in a group type the source's eRT, RT+ or TMC fills: refused,
// with the part that fills it named.
bool KeyCommands::odaRowTypeTaken(const QString& storedKey, const QString& rowText,
                                  KeyRefusal& refusal)
{
    ODARow row;
    parseThirteenWords(row, rowText);
    const QString owner =
        records.odaGroupOwner(rdsNumberOf(storedKey), OdaGroupOwner::groupCode(row));
    if (owner.isEmpty())
        return false;
    refusal.rule = KeyRefusal::ownedTypeRule(owner);
    refusal.field = -1;
    return true;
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
        const std::optional<RDSSource> it = records.findRDS(number);
        if (!it)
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
    return records.hasTMC(int(number));
}

// A channel whose carrier lies outside the band cannot be switched on: the
// refusal names the band, as a frequency outside it is refused.
bool KeyCommands::frequencyInBand(const QString& usedKey, KeyRefusal& refusal)
{
    int number = 0;
    resolveKey(usedKey, &number);
    refusal.takeRule(ParameterSchema::info(QStringLiteral("channel.freq")));
    const double freq = ChannelConfig::stored(store, number).freq;
    if (freq >= refusal.rule.min && freq <= refusal.rule.max) {
        refusal.takeRule(ParameterSchema::info(QStringLiteral("channel.used")));
        return true;
    }
    return false;
}

KeyCommands::SetResult KeyCommands::set(const QString& keyPath, const QVariant& value, bool notify,
                                        QObject* sender, KeyRefusal& refusal)
{
    const QString n = Settings::normalizeKey(keyPath);
    QString prefix;
    QString rest;
    const QList<int> instances = Settings::parseKey(n, prefix, rest);
    SetResult result{UnknownKey, value};
    Write write(refusal);
    if (instances.isEmpty()) {
        result.code = writeOne(n, value, notify, sender, result.written, write);
        return result;
    }

    // "channel.*.freq" or "channel.x.freq" name no channel at all, and
    // "rds.1,0.pty" names one that cannot exist.
    if (!instanceListValid(n) ||
        std::any_of(instances.cbegin(), instances.cend(), [](int i) { return i < 1; }) ||
        !channelInstancesExist(prefix, instances))
        return result;

    // Over several instances, each is checked before any is written: a
    // refused one leaves them all as they were, and the error names it.
    if (instances.size() > 1) {
        for (int instance : instances) {
            const QString key = prefix + QString::number(instance) + rest;
            QVariant written;
            Write check(refusal, true);
            const int code = writeOne(key, value, false, nullptr, written, check);
            if (code != NoError && code != Unchanged) {
                refusal.key = Settings::shownKey(key);
                result.code = code;
                return result;
            }
        }
    }

    QList<int> changed;
    QStringList words;
    QVariant published = value;
    for (int instance : instances) {
        const QString key = prefix + QString::number(instance) + rest;
        QVariant written;
        const int code = writeOne(key, value, false, nullptr, written, write);
        result.code = code;
        if (code == NoError || code == Unchanged)
            result.written = written;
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
    reader.reloadGroup(prefix, changed);
    if (notify && !changed.isEmpty()) {
        store.publishPattern(keyPath, published, changed, sender);
        for (const QString& word : std::as_const(words))
            store.publish(word, store.value(word));
        for (const QString& key : std::as_const(write.followers))
            store.publish(key, store.value(key));
    }
    return result;
}

int KeyCommands::readInteger(const QString& schemaKey, const QString& text, int& number,
                             KeyRefusal& refusal)
{
    refusal.takeRule(ParameterSchema::info(schemaKey));
    const ValueRule::Result read = ValueRule::check(refusal.rule, text);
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
                       [](int i) { return i >= 1 && i <= RunTimeValues::kChannelCount; });
}

int KeyCommands::add(const QString& keyPath, const QVariant& item, KeyRefusal& refusal)
{
    QString key = Settings::normalizeKey(keyPath);
    // Items of an instance that cannot exist would land in a group that no
    // reader loads and no DEL removes.
    if (!plainInstance(key))
        return UnknownKey;
    const QString schemaKey = resolveKey(key);
    if (!ParameterSchema::contains(schemaKey))
        return UnknownKey;
    refusal.takeRule(ParameterSchema::info(schemaKey));
    if (!refusal.rule.isList())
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

    refusal.field = -1;
    QVariant written = text;
    int code = checkListValue(KeyInfo(refusal.rule), text, written, refusal);
    if (code == NoError)
        code = checkOnAir(key, schemaKey, written.toString(), refusal);
    if (code != NoError)
        return code;
    text = written.toString();
    if (schemaKey == QLatin1String(kOdaRows) && odaRowTypeTaken(key, text, refusal))
        return OutOfRange;
    if (!store.setValue(key, text, false, nullptr))
        return Unchanged;

    QString prefix;
    QString rest;
    const QList<int> instances = Settings::parseKey(key, prefix, rest);
    reader.reloadGroup(prefix, instances);
    store.publish(key, text);
    return NoError;
}

void KeyCommands::moveListItem(Settings& store, const QString& from, const QString& to)
{
    store.rawRemove(to);
    store.rawStore(to, store.rawValue(from));
    for (const QString& sub : store.rawAllKeys(from))
        store.rawStore(to + QLatin1Char('/') + sub, store.rawValue(from + QLatin1Char('/') + sub));
}

int KeyCommands::del(const QString& keyPath, KeyRefusal& refusal)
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
    refusal.takeRule(ParameterSchema::info(schemaKey));
    if (!refusal.rule.isList())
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
                moveListItem(store, base + QString::number(j), base + QString::number(j - 1));
            store.rawRemove(base + QString::number(j - 1));
            markChanged();
        }
    }
    QString prefix;
    QString rest;
    const QList<int> instances = Settings::parseKey(key, prefix, rest);
    reader.reloadGroup(prefix, instances);
    store.publish(key, QVariant());
    return NoError;
}
