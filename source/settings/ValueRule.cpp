#include "settings/ValueRule.h"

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
        number >= info.min && number <= info.max ? Verdict::Valid : Verdict::OutOfRange;
    return {verdict, normal, number};
}

} // namespace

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
        return ok ? bounded(info, double(number), text) : unreadable();
    }
    default: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return unreadable();
        return bounded(info, number, text);
    }
    }
}
