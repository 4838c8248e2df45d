/*
 * Turns the result codes of the command layer into error texts that name the key's rule, the field
 * of a list item that broke it, and the instance that was refused. A command fills a KeyRefusal,
 * moves it to a field's rule with takeRule when it checks a list item, and reads it through text.
 * The static helpers give a rule's limit wording, the rule for a group type that is already owned,
 * the coding word, and the refusal of a list item.
 */
#include "settings/KeyRefusal.h"

#include "settings/AirLimits.h"
#include "settings/ParameterSchema.h"
#include "settings/RdsCodings.h"
#include "settings/ValueRule.h"

#include <cmath>

namespace {

// Bounds in error texts: hexadecimal keys in lower-case base 16, integers
// in all their digits, others in the general format with six significant
// digits.
QString errorBound(const KeyInfo& info, double bound)
{
    if (info.valueType() == KeyInfo::Hex)
        return QString::number(qint64(std::lround(bound)), 16);
    // Integers and id links round to the nearest whole number and show all their digits; other
    // values keep six significant digits, e.g. 1234567.5 gives "1.23457e+06".
    if (info.valueType() == KeyInfo::Integer || info.valueType() == KeyInfo::IdLink)
        return QString::number(qint64(std::llround(bound)));
    return QString::number(bound, 'g', 6);
}

} // namespace

KeyRefusal::KeyRefusal(const KeyInfo& rule, int field) : rule(rule), field(field) {}

QString KeyRefusal::text(int code) const
{
    const QString text = codeText(code);
    // The instance prefix, e.g. "rds.2: ", goes only on real errors.
    return key.isEmpty() || code == NoError ? text : key + QLatin1String(": ") + text;
}

QString KeyRefusal::codeText(int code) const
{
    switch (code) {
    case NoError:
        return tr("no error occurred");
    case UnknownKey:
        return tr("key is unknown");
    case OutOfRange: {
        // Words set by the check that refused the value take the place of the rule's limit text.
        const QString limit = wording.isEmpty() ? limitTextOf(rule) : wording;
        if (field < 0)
            return limit;
        // Fields count from 1 in the text, e.g. field 0 named freq gives "field 1 (freq): " before
        // the limit.
        return tr("field %1 (%2): ").arg(field + 1).arg(rule.name) + limit;
    }
    case NoSource:
        // For an id link, unit names the family of the record that was not found.
        return tr("names no %1 source").arg(rule.unit);
    case Unchanged:
        return tr("data did not change");
    case WrongCount:
        return tr("expecting %1 values").arg(QString::number(rule.step, 'g', 6));
    case NotAList:
        return tr("is not a list or list item");
    case NotSet:
        return tr("is not set");
    case UseAdd:
        return tr("use ADD to insert list items");
    default:
        // Used for any code outside the enum.
        return tr("unknown error");
    }
}

void KeyRefusal::takeRule(const KeyInfo& next)
{
    // Resets field and wording, so a later refusal names the new rule as a whole key.
    rule = next;
    field = -1;
    wording.clear();
}

// The limit a refused value broke, in the words of the rule that holds it.
QString KeyRefusal::limitTextOf(const KeyInfo& rule)
{
    // Used only by the ODA group and TMC label wordings; the fallback below builds the same range.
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
        // Without a name these fall back to the plain range, which for a string limits its length.
        break;
    case KeyInfo::OdaTypeA:
        // ownedTypeRule sets the name of the owner that already fills the type.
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

KeyInfo KeyRefusal::ownedTypeRule(const QString& owner)
{
    // Type and bounds stay zero; only the domain and the owner's name count, giving "group type
    // already carries <owner>".
    KeyInfo rule;
    rule.domain = KeyInfo::OdaTypeA;
    rule.name = owner;
    return rule;
}

// The coding a text goes out in, as a refusal names it.
QString KeyRefusal::codingWord(int domain, const QByteArray& coding)
{
    // The crt coding that uses the E.1 table is named by that table, and any coding without a
    // codec is named UTF-8.
    if (domain == KeyInfo::CrtText && RdsCodings::usesE1Table(coding))
        return QStringLiteral("E.1");
    if (!RdsCodings::codecNamed(coding))
        return QStringLiteral("UTF-8");
    return QString::fromUtf8(coding);
}

QString KeyRefusal::itemRefusal(const QString& schemaKey, const QString& text)
{
    // Checks one item text against the list key's schema entry. On a refused field, read.rule is
    // that field's own rule, so the limit text and the name are the field's.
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
