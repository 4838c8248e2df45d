// Numbers and flags of a project file held against the schema on load: a
// value outside its key's range is clamped into it (a value the board or
// encoder cannot carry, a band or an attenuation takes the default; a
// carrier frequency is kept and stays off the air), one that does not read
// as its type (a flag "7", an integer "-30.0") is removed so that its key
// takes the default. A list row with a field the encoder cannot carry (an
// ODA row in a type no ODA may use, say) is the user's: it stays in its
// place as written, so no row after it changes its number, and the encoder
// keeps it off the air. A text or an AF list that goes out otherwise than
// written is kept and logged once with what is sent. The file is trusted no
// more than a remote client.
#include "settings/ProjectConform.h"

#include "settings/AirLimits.h"
#include "settings/KeyCommands.h"
#include "settings/KeyRefusal.h"
#include "settings/LogRing.h"
#include "settings/ParameterSchema.h"
#include "settings/ProjectKeyRules.h"
#include "settings/RDSSource.h"
#include "settings/RdsCodings.h"
#include "settings/RdsTextRoom.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/ValueRule.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Families whose groups carry schema keys; the groups' numbers do not
// change which schema key a stored key is.
const QStringList kFamilies{QStringLiteral("board"), QStringLiteral("channel"),
                            QStringLiteral("audio"), QStringLiteral("playlist"),
                            QStringLiteral("rds"),   QStringLiteral("tmc")};

// The family of a group "rds.12" or "board"; empty for any other group.
QString familyOf(const QString& group)
{
    const qsizetype dot = group.indexOf(QLatin1Char('.'));
    const QString family = (dot < 0 ? group : group.left(dot)).toLower();
    if (!kFamilies.contains(family))
        return QString();
    if (dot < 0)
        return family == QLatin1String("board") ? family : QString();
    bool ok = false;
    const int number = group.mid(dot + 1).toInt(&ok, 10);
    return ok && number >= 1 ? family : QString();
}

// The range a stored key is held to: single numbers and flags with bounds.
// Texts and lists are read as they are.
std::optional<KeyInfo> rangeOf(const QString& storedKey)
{
    const QString schemaKey = KeyCommands::resolveKey(storedKey);
    if (!ParameterSchema::contains(schemaKey))
        return std::nullopt;
    const KeyInfo info = ParameterSchema::info(schemaKey);
    if (info.isList() || !info.hasRange())
        return std::nullopt;
    switch (info.valueType()) {
    case KeyInfo::Integer:
    case KeyInfo::Double:
    case KeyInfo::IdLink:
    case KeyInfo::Hex:
        return info;
    default:
        return std::nullopt;
    }
}

// The list rule a stored key is held to: rows of several fields, and lists
// of single values with bounds. Texts, file lists and the automatic AF
// list are read as they are.
std::optional<KeyInfo> listRuleOf(const QString& storedKey)
{
    const QString schemaKey = KeyCommands::resolveKey(storedKey);
    if (!ParameterSchema::contains(schemaKey))
        return std::nullopt;
    const KeyInfo info = ParameterSchema::info(schemaKey);
    if (!info.isList() || (info.fields.empty() && !info.hasRange()))
        return std::nullopt;
    return info;
}

// A text whose field holds fewer characters than it has (the PS of another
// network, the programme type names, the provider name), one whose
// characters must have codes in its coding, or a coding's name.
std::optional<KeyInfo> textRuleOf(const QString& storedKey)
{
    const QString schemaKey = KeyCommands::resolveKey(storedKey);
    if (!ParameterSchema::contains(schemaKey))
        return std::nullopt;
    const KeyInfo info = ParameterSchema::info(schemaKey);
    if (info.isList() || info.valueType() != KeyInfo::String ||
        (!info.hasRange() && info.domain == KeyInfo::AnyValue))
        return std::nullopt;
    return info;
}

QString textOf(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QStringList
               ? value.toStringList().join(QStringLiteral(", "))
               : value.toString();
}

const char* typeWord(const KeyInfo& info)
{
    if (info.isFlag())
        return "flag";
    switch (info.valueType()) {
    case KeyInfo::Integer:
    case KeyInfo::IdLink:
        return "integer";
    default:
        return "number";
    }
}

// Digits with a fraction and an optional minus: what a file writes for a
// frequency ("95.000").
bool isPlainDecimal(const KeyInfo& info, const QString& text)
{
    static const QRegularExpression kPlain(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    return info.valueType() == KeyInfo::Double && kPlain.match(text).hasMatch();
}

// The clamped value in the form the store writes such a key.
QVariant storedForm(const KeyInfo& info, double number)
{
    if (info.valueType() == KeyInfo::Hex)
        return QString::number(qint64(number), 16);
    if (info.valueType() == KeyInfo::Double)
        return number;
    return qint64(std::trunc(number));
}

// The number a group or key ends in after its first separator ("rds.12",
// "eon/3"), as QString::number writes it; -1 for any other text.
qint64 plainNumberAfter(const QString& text, QChar separator)
{
    const QStringView digits = QStringView(text).sliced(text.indexOf(separator) + 1);
    bool ok = false;
    const uint number = digits.toUInt(&ok, 10);
    return ok && QString::number(number) == digits ? qint64(number) : -1;
}

// Notes the row "eon/3" of the group "rds.12" as one sent as written.
void markEonRow(CheckedEonRows& rows, const QString& group, const QString& key)
{
    const qint64 source = plainNumberAfter(group, QLatin1Char('.'));
    const qint64 row = plainNumberAfter(key, QLatin1Char('/'));
    if (source >= 0 && row >= 0 && row < 32)
        rows[uint(source)] |= quint32(1) << row;
}

// Which of the three checks holds a stored key, and to what rule.
ProjectKeyRules::Found checkOf(const QString& stored)
{
    if (std::optional<KeyInfo> range = rangeOf(stored))
        return {ProjectKeyRules::Rule::Range, std::move(range)};
    if (std::optional<KeyInfo> list = listRuleOf(stored))
        return {ProjectKeyRules::Rule::List, std::move(list)};
    if (std::optional<KeyInfo> text = textRuleOf(stored))
        return {ProjectKeyRules::Rule::Text, std::move(text)};
    return {ProjectKeyRules::Rule::None, std::nullopt};
}

} // namespace

ProjectConform::ProjectConform(Settings& store) : store(store) {}

CheckedEonRows ProjectConform::conformToSchema()
{
    CheckedEonRows eonRowsSent;
    conformGroups(store.rawChildGroups(QString()), eonRowsSent);
    return eonRowsSent;
}

// Each group is held to the schema on its own: what a group holds never
// changes how another is conformed, so the groups may be taken in parts.
void ProjectConform::conformGroups(const QStringList& groups, CheckedEonRows& eonRowsSent)
{
    ProjectKeyRules rules(checkOf);
    for (const QString& group : groups) {
        const QString family = familyOf(group);
        if (family.isEmpty())
            continue;
        // Read once for the texts of a source, not once for each text.
        std::optional<RdsTextRoom::Layout> layout;
        // The group's keys and values taken once, shared with the store, not
        // looked up again key by key: a key is changed or removed only by its
        // own step below, after its value was read.
        const StoreData::Group keys = store.rawGroup(group);
        const QList<ProjectKeyRules::Rule>& ruleOfKey = rules.of(family, keys.keys());
        qsizetype index = 0;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it, ++index) {
            const ProjectKeyRules::Rule& rule = ruleOfKey.at(index);
            if (rule.kind != ProjectKeyRules::Rule::None) {
                const QString stored = group + QLatin1Char('/') + it.key();
                switch (rule.kind) {
                case ProjectKeyRules::Rule::Range:
                    conformValue(stored, rule.schemaKey, *rule.info, it.value());
                    break;
                case ProjectKeyRules::Rule::List:
                    if (conformListValue(stored, *rule.info, it.value()) &&
                        rule.schemaKey == QLatin1String("rds.eon."))
                        markEonRow(eonRowsSent, group, it.key());
                    break;
                default:
                    conformText(stored, *rule.info, it.value(), layout);
                    break;
                }
            }
            if (rule.isLayoutKey)
                layout.reset();
        }
        if (family == QLatin1String("rds")) {
            conformOdaGroups(group);
            conformErtFlag(group);
            conformAfMethod(group);
        }
        // A source whose only key did not read still is a source; "used"
        // holds what the reader takes when it is missing.
        if (family != QLatin1String("board") && family != QLatin1String("channel") &&
            store.rawGroup(group).isEmpty())
            store.rawStore(group + QLatin1String("/used"), 1);
    }
}

// A row, or a list of single values such as the TMC key table, is kept as
// written and logged when the encoder cannot carry it; an AF list logs
// the values that are not sent.
bool ProjectConform::conformListValue(const QString& stored, const KeyInfo& info,
                                      const QVariant& value)
{
    const QString text = textOf(value);
    if (info.domain == KeyInfo::AfFrequency) {
        const QStringList values = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList unsent;
        for (const QString& value : values) {
            const ValueRule::Result read = ValueRule::check(info, value);
            if (read.verdict != ValueRule::Verdict::Valid ||
                !ValueRule::inDomain(info, qint64(read.number)))
                unsent.append(value);
        }
        if (!unsent.isEmpty())
            LogRing::warning(
                lcSettings(), "FMS: %s = \"%s\": %s not sent, outside the AF bands [%s]",
                qPrintable(stored), qPrintable(text.left(80)),
                qPrintable(unsent.join(QLatin1Char(' '))), qPrintable(AirLimits::afBandsText()));
        return unsent.isEmpty();
    }
    // A row shorter than its fields is read with the defaults of the
    // missing ones; only the fields it holds are checked.
    const ValueRule::ItemResult read = ValueRule::checkItem(info, text);
    if (read.verdict == ValueRule::Verdict::Valid) {
        // Kept in the form GET answers; a tag's text keeps its blanks.
        const bool hasText =
            std::any_of(info.fields.cbegin(), info.fields.cend(),
                        [](const KeyInfo& f) { return f.valueType() == KeyInfo::String; });
        if (!hasText && read.normal != text)
            store.rawStore(stored, read.normal);
        const int labelBits = AirLimits::tmcLabelBits(info, read.normal);
        if (labelBits > AirLimits::kTmcFreeFormatBits)
            LogRing::warning(lcSettings(),
                             "FMS: %s = \"%s\": labels take %d bits, the free format of a message "
                             "carries %d, the labels past it are not sent",
                             qPrintable(stored), qPrintable(text.left(80)), labelBits,
                             AirLimits::kTmcFreeFormatBits);
        return true;
    }
    const bool wrongCount = read.verdict == ValueRule::Verdict::WrongCount;
    const QString refusal = KeyRefusal(wrongCount ? info : read.rule, read.field)
                                .text(wrongCount ? KeyRefusal::WrongCount : KeyRefusal::OutOfRange);
    const bool row = !info.fields.empty() || !info.hasRange();
    LogRing::warning(lcSettings(), "FMS: %s = \"%s\": %s, %s", qPrintable(stored),
                     qPrintable(text.left(80)), qPrintable(refusal),
                     row ? "row kept, not sent" : "kept, not sent");
    return false;
}

// eRT and RT+ in one group type: the scheduler would send that type for
// one of them only while 3A announces both in it. As SET refuses the
// second of the two, the file's value that makes them meet takes its
// default, eRT's first; GET then answers the type each goes out in.
void ProjectConform::conformOdaGroups(const QString& group)
{
    const RDSSource defaults;
    struct Held
    {
        const char* key;
        const char* name;
        int fallback;
        std::optional<int> stored;
    };
    Held ert{"ertg", "eRT", defaults.ertg, std::nullopt};
    Held plus{"rtgrp", "RT+", defaults.rtgrp, std::nullopt};
    for (Held* held : {&ert, &plus}) {
        bool ok = false;
        const int type = store.rawValue(group + QLatin1Char('/') + QLatin1String(held->key))
                             .toString()
                             .toInt(&ok, 10);
        if (ok)
            held->stored = type;
    }
    const int ertType = ert.stored.value_or(ert.fallback);
    const int plusType = plus.stored.value_or(plus.fallback);
    if (ertType != plusType)
        return;
    for (const auto& [held, other] : {std::pair{&ert, &plus}, std::pair{&plus, &ert}}) {
        if (!held->stored || held->fallback == *held->stored)
            continue;
        const QString stored = group + QLatin1Char('/') + QLatin1String(held->key);
        const int ertOnAir = held == &ert ? ert.fallback : ertType;
        const int plusOnAir = held == &plus ? plus.fallback : plusType;
        LogRing::warning(lcSettings(),
                         "FMS: %s = %d is the group type %s goes out in, default used: eRT goes "
                         "out in %dA, RT+ in %dA",
                         qPrintable(stored), *held->stored, other->name, ertOnAir, plusOnAir);
        store.rawRemove(stored);
        return;
    }
}

// Bit 0 of ertb is the UTF-8 flag 3A announces with eRT, which the encoder
// takes from the coding enc; the file's bit takes the coding's, so that GET
// answers what is sent.
void ProjectConform::conformErtFlag(const QString& group)
{
    const QString stored = group + QLatin1String("/ertb");
    const QVariant value = store.rawValue(stored);
    if (!value.isValid())
        return;
    const int bits = value.toString().toInt();
    const bool utf8 = RdsCodings::isUtf8Text(
        RdsTextRoom::codingOf(store, group + QLatin1String("/enc"), KeyInfo::ErtText));
    if (bool(bits & 1) == utf8)
        return;
    const int sent = utf8 ? (bits | 1) : (bits & ~1);
    LogRing::warning(lcSettings(),
                     "FMS: %s = %d: bit 0 is the UTF-8 flag of the coding enc, %d used",
                     qPrintable(stored), bits, sent);
    store.rawStore(stored, QString::number(sent));
}

// A manual AF list that AF method A cannot send whole (past its 24
// alternatives, or with the head of a list of method B) is kept as written:
// the encoder sends what method A carries of it, logged once.
void ProjectConform::conformAfMethod(const QString& group)
{
    const QString stored = group + QLatin1String("/afs");
    const QString list = textOf(store.rawValue(stored));
    KeyRefusal refusal;
    if (list.isEmpty() ||
        KeyCommands::afListSent(store, stored, QStringLiteral("afs"), list, refusal))
        return;
    LogRing::warning(lcSettings(), "FMS: %s = \"%s\": %s, sent without the rest",
                     qPrintable(stored), qPrintable(list.left(80)),
                     qPrintable(refusal.text(KeyRefusal::OutOfRange)));
}

// Kept as written; what the field carries is logged once. A coding's name
// the encoder does not know takes the default.
void ProjectConform::conformText(const QString& stored, const KeyInfo& info, const QVariant& value,
                                 std::optional<RdsTextRoom::Layout>& layout)
{
    const QString text = textOf(value);
    if (info.domain == KeyInfo::CodingName) {
        KeyRefusal refusal;
        if (KeyCommands::checkText(store, stored, info, text, refusal) == KeyRefusal::NoError)
            return;
        LogRing::warning(lcSettings(),
                         "FMS: %s = \"%s\" is no character coding the encoder knows, default used",
                         qPrintable(stored), qPrintable(text.left(40)));
        store.rawRemove(stored);
        return;
    }
    if (info.hasRange() && text.size() > info.max)
        LogRing::warning(lcSettings(),
                         "FMS: %s = \"%s\" has more than %d characters, sent as \"%s\"",
                         qPrintable(stored), qPrintable(text.left(80)), int(info.max),
                         qPrintable(text.left(qsizetype(info.max))));
    KeyRefusal room;
    if (info.domain != KeyInfo::AnyValue && !textFits(stored, text, layout, room))
        LogRing::warning(lcSettings(),
                         "FMS: %s = \"%s\" is longer than its groups carry, %s, sent cut",
                         qPrintable(stored), qPrintable(text.left(80)),
                         qPrintable(room.text(KeyRefusal::OutOfRange)));
    KeyRefusal coding;
    if (info.domain != KeyInfo::AnyValue && !textEncodes(stored, info, text, layout, coding))
        LogRing::warning(
            lcSettings(),
            "FMS: %s = \"%s\" has characters the coding %s cannot carry, sent with '?' in "
            "their place",
            qPrintable(stored), qPrintable(text.left(80)), qPrintable(coding.rule.name));
}

// A provider name goes out in the coding of each source carrying it; any
// other text in its own source's.
bool ProjectConform::textFits(const QString& stored, const QString& text,
                              std::optional<RdsTextRoom::Layout>& layout, KeyRefusal& room)
{
    const QString field = RdsTextRoom::fieldOf(stored);
    if (field == QLatin1String("spn"))
        return KeyCommands::textFits(store, stored, text, room);
    if (!layout)
        layout = RdsTextRoom::storedLayout(store, stored.section(QLatin1Char('/'), 0, 0));
    return KeyCommands::textFits(*layout, field, text, room);
}

// A text of an RDS source is checked in the coding of the layout read for
// its room, not in one looked up again for every text.
bool ProjectConform::textEncodes(const QString& stored, const KeyInfo& info, const QString& text,
                                 std::optional<RdsTextRoom::Layout>& layout, KeyRefusal& coding)
{
    const bool coded = info.domain == KeyInfo::CrtText || info.domain == KeyInfo::ErtText ||
                       info.domain == KeyInfo::LongPsText;
    if (!coded || !layout || !stored.startsWith(QLatin1String("rds."), Qt::CaseInsensitive))
        return KeyCommands::checkText(store, stored, info, text, coding) == KeyRefusal::NoError;
    return KeyCommands::checkCoded(info.domain, text, RdsTextRoom::codingOf(*layout, info.domain),
                                   coding) == KeyRefusal::NoError;
}

void ProjectConform::conformValue(const QString& stored, const QString& schemaKey,
                                  const KeyInfo& info, const QVariant& value)
{
    const QString written = value.metaType().id() == QMetaType::QStringList
                                ? value.toStringList().join(QStringLiteral(", "))
                                : value.toString();
    const QString text = written.trimmed();
    const ValueRule::Result read = ValueRule::check(info, text);
    // A carrier is never moved to another frequency: outside the band the
    // channel stays off the air with its frequency kept, and one that does
    // not read as a number is off too (the record reads it as 0 MHz).
    if (schemaKey == QLatin1String("channel.freq") && read.verdict != ValueRule::Verdict::Valid) {
        if (read.verdict == ValueRule::Verdict::Unreadable)
            LogRing::warning(lcSettings(),
                             "FMS: %s = \"%s\" is no number, the channel stays off the air",
                             qPrintable(stored), qPrintable(text.left(40)));
        else
            LogRing::warning(
                lcSettings(),
                "FMS: %s = %s lies outside every band [%s..%s], the channel stays off the air",
                qPrintable(stored), qPrintable(text.left(40)),
                qPrintable(QString::number(info.min)), qPrintable(QString::number(info.max)));
        if (read.verdict == ValueRule::Verdict::OutOfRange && read.normal != written &&
            !isPlainDecimal(info, written))
            store.rawStore(stored, read.normal);
        return;
    }
    // A number within the bounds that the encoder cannot carry has no
    // nearest value to be clamped to; the board's band and attenuation
    // clamped would run the board otherwise than the file says.
    if (read.verdict == ValueRule::Verdict::OutOfRange &&
        (info.domain != KeyInfo::AnyValue || schemaKey.startsWith(QLatin1String("board.")))) {
        LogRing::warning(lcSettings(),
                         "FMS: %s = %s is no value the board or encoder carries, default used",
                         qPrintable(stored), qPrintable(text.left(40)));
        store.rawRemove(stored);
        return;
    }
    if (read.verdict == ValueRule::Verdict::Unreadable) {
        LogRing::warning(lcSettings(), "FMS: %s = \"%s\" is no %s, default used",
                         qPrintable(stored), qPrintable(text.left(40)), typeWord(info));
        store.rawRemove(stored);
        return;
    }
    if (read.verdict == ValueRule::Verdict::Valid) {
        // "true", "+5", " -12 " or "9.58e1" read as written, and are kept as
        // what they mean. A plain decimal fraction ("87.600") stays as the
        // file has it: opening a project changes nothing that reads alike,
        // and GET answers its normal form.
        if (read.normal != written && !isPlainDecimal(info, written))
            store.rawStore(stored, read.normal);
        return;
    }
    const QVariant replacement = storedForm(info, std::clamp(read.number, info.min, info.max));
    LogRing::warning(lcSettings(), "FMS: %s = %s out of range, clamped to %s", qPrintable(stored),
                     qPrintable(text.left(40)), qPrintable(replacement.toString()));
    store.rawStore(stored, replacement);
}
