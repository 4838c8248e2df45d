#include "settings/ValueRule.h"

#include "settings/AirLimits.h"

#include <QLocale>
#include <QStringList>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace {

using Verdict = ValueRule::Verdict;

ValueRule::Result unreadable()
{
    return {Verdict::Unreadable, QString(), 0};
}

ValueRule::Result bounded(const KeyInfo& info, double number, const QString& normal)
{
    const Verdict verdict =
        number >= info.min && number <= info.max && ValueRule::inDomain(info, qint64(number))
            ? Verdict::Valid
            : Verdict::OutOfRange;
    return {verdict, normal, number};
}

// One value of a list item in its normal form: hexadecimal fields as the
// store writes them (lower case, no prefix), the rest as check() reads them.
ValueRule::Result fieldValue(const KeyInfo& rule, const QString& text)
{
    ValueRule::Result read = ValueRule::check(rule, text);
    if (read.verdict != Verdict::Valid || !rule.hasRange())
        return read;
    if (rule.valueType() == KeyInfo::Hex)
        read.normal = QString::number(qint64(read.number), 16);
    return read;
}

} // namespace

bool ValueRule::inDomain(const KeyInfo& info, qint64 number)
{
    switch (info.domain) {
    case KeyInfo::AfFrequency:
        return AirLimits::isAfFrequency(number < 0 ? -number : number);
    case KeyInfo::OdaTypeA:
        return AirLimits::isOdaTypeA(number);
    case KeyInfo::OdaGroupWord:
        return AirLimits::odaMayUse(int(number >> 11));
    case KeyInfo::TmcLabel:
        return AirLimits::isTmcLabel(number);
    case KeyInfo::SampleRate:
        return AirLimits::isSampleRate(number);
    default:
        return true;
    }
}

// The words of an item are walked in place: a project's every list row
// passes here as it is opened, twice.
ValueRule::ItemResult ValueRule::checkItem(const KeyInfo& info, const QString& text)
{
    const auto words = QStringView(text).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto fieldCount = qsizetype(info.fields.size());
    // A list of single values of one rule holds no more than step of them
    // where step counts the values the reader takes ("tmc.skt.").
    const auto wordCount = [&words] {
        qsizetype count = 0;
        for (auto it = words.begin(); it != words.end(); ++it)
            ++count;
        return count;
    };
    if (info.fields.empty() && info.hasRange() && info.step > 1 && wordCount() > info.step)
        return {Verdict::WrongCount, QString(), int(info.step), info};
    QString normal;
    normal.reserve(text.size());
    qsizetype i = 0;
    for (const QStringView word : words) {
        if (!info.fields.empty() && i >= fieldCount && !info.lastFieldRepeats)
            return {Verdict::WrongCount, QString(), int(i), info};
        const KeyInfo& rule =
            info.fields.empty() ? info : info.fields[size_t(std::min(i, fieldCount - 1))];
        const Result read = fieldValue(rule, word.toString());
        if (read.verdict != Verdict::Valid)
            return {read.verdict, QString(), info.fields.empty() ? -1 : int(i), rule};
        if (i > 0)
            normal += QLatin1Char(' ');
        normal += read.normal;
        ++i;
    }
    // No rule broke: the result carries none, not a copy of the entry.
    return {Verdict::Valid, normal, -1, KeyInfo()};
}

std::optional<bool> ValueRule::flag(const QString& text)
{
    const QString word = text.trimmed();
    if (word == QLatin1String("1") || word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (word == QLatin1String("0") ||
        word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// Decimal digits with an optional sign: "-30.0" or "1e2" is no integer, and
// reading it as one (to 0) sent full power or a muted channel.
std::optional<qint64> ValueRule::integer(const QString& text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

ValueRule::Result ValueRule::check(const KeyInfo& info, const QString& text)
{
    if (!info.hasRange() || info.valueType() == KeyInfo::String)
        return {Verdict::Valid, text, 0};
    if (info.isFlag()) {
        const std::optional<bool> on = flag(text);
        if (!on)
            return unreadable();
        return {Verdict::Valid, QString::number(int(*on)), double(*on)};
    }
    switch (info.valueType()) {
    case KeyInfo::Integer:
    case KeyInfo::IdLink: {
        const std::optional<qint64> number = integer(text);
        if (!number)
            return unreadable();
        return bounded(info, double(*number), QString::number(*number));
    }
    case KeyInfo::Hex: {
        bool ok = false;
        const qint64 number = text.trimmed().toLongLong(&ok, 16);
        // As the file writes hexadecimal: lower case, no prefix, no sign.
        return ok ? bounded(info, double(number), QString::number(number, 16)) : unreadable();
    }
    default: {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return unreadable();
        // The shortest text that reads back as the number: "9.58e1" and
        // ".958e2" are stored as "95.8".
        return bounded(info, number, QString::number(number, 'g', QLocale::FloatingPointShortest));
    }
    }
}
