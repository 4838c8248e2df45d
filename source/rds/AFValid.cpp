#include "rds/AFValid.h"

#include "rds/RdsLogging.h"
#include "settings/AirLimits.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The AF bands the store holds AF lists to: FM in tenths of MHz (from
// here on a value is taken as kHz), LF and MF in kHz on their raster.
constexpr int kFmFirst = AirLimits::kFmFirst, kFmLast = AirLimits::kFmLast;
constexpr int kKHz = 10; // the store counts LF and MF in tenths of a kHz
constexpr int kLfFirst = AirLimits::kLfFirst / kKHz, kLfLast = AirLimits::kLfLast / kKHz;
constexpr int kMfFirst = AirLimits::kMfFirst / kKHz, kMfLast = AirLimits::kMfLast / kKHz;
constexpr int kRaster = AirLimits::kLfMfStep / kKHz;
constexpr int kLfTypedFirst = 161; // 154-160 may still become 1540-1602
constexpr int kMfTypedLast = 1609; // a fourth digit beyond 1609 cannot fit
constexpr int kToMfFirst = 400;    // from here on up to the first MF point
constexpr int kFixupLfFirst = 150;
constexpr double kEpsilon = 1e-7;
// How far a typed value may lie from the 0.1 MHz grid in tenths: far above
// the rounding of a decimal text, far below a second decimal.
constexpr double kGridTolerance = 1e-6;
// Far above every band; larger numbers ("1e300") are cut to this before
// they are counted in tenths.
constexpr double kLargest = 1e6;

QString localNumber(double value)
{
    return QStringLiteral("%L1").arg(value);
}

// The value in tenths, truncated toward zero; the epsilon keeps 95.8 from
// reading as 957.
int tenthsOf(double value)
{
    return int(std::trunc(std::min(value, kLargest) * 10.0 + kEpsilon));
}

// The raster point nearest to k on the raster that starts at first.
int onRaster(int k, int first)
{
    const int offset = (k - first) % kRaster;
    return offset * 2 <= kRaster ? k - offset : k - offset + kRaster;
}

bool offRaster(int k, int first)
{
    return (k - first) % kRaster != 0;
}

// Splits off the leading minus of a list head.
QString takeSign(QString& text)
{
    if (text.startsWith(QLatin1Char('-'))) {
        text.remove(0, 1);
        return QStringLiteral("-");
    }
    return {};
}

// More than one digit after the decimal separator.
bool moreThanOneDecimal(const QString& text)
{
    qsizetype point = text.indexOf(QLocale().decimalPoint());
    if (point < 0)
        point = text.indexOf(QLatin1Char('.'));
    return point >= 0 && text.size() - point - 1 > 1;
}

} // namespace

AFValid::AFValid(QObject* parent, OffBand handling) : QValidator(parent), offBand(handling) {}

AFValid::~AFValid()
{
    qCDebug(lcRds) << "~AF valid";
}

double AFValid::toNumber(const QString& text, bool* ok)
{
    // The decimal point first: the tables show frequencies with it, and a
    // locale whose group separator is a point would misread them.
    bool read = false;
    double value = QLocale::c().toDouble(text, &read);
    if (!read)
        value = QLocale().toDouble(text, &read);
    if (!std::isfinite(value))
        read = false;
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

bool AFValid::sendable(double value)
{
    if (!(value >= 0 && value < kLargest))
        return false;
    // FM on its 100 kHz grid: a second decimal (87.55) is no AF.
    const double tenths = value * 10.0;
    const long n = std::lround(tenths);
    if (std::abs(tenths - double(n)) < kGridTolerance && n >= kFmFirst && n <= kFmLast)
        return true;
    if (value != std::floor(value))
        return false;
    const int k = int(value);
    if (k >= kLfFirst && k <= kLfLast)
        return !offRaster(k, kLfFirst);
    if (k >= kMfFirst && k <= kMfLast)
        return !offRaster(k, kMfFirst);
    return false;
}

QString AFValid::rangeText()
{
    return tr("Erlaubt: 87.6 bis 107.9 MHz in Schritten von 0.1 MHz, 153 bis 279 kHz und "
              "531 bis 1602 kHz im 9-kHz-Raster");
}

// A value that cannot be sent stays as typed and waits, not acceptable, for
// more digits or for the editor to refuse it.
QValidator::State AFValid::validate(QString& input, int& pos) const
{
    if (offBand == OffBand::Moved)
        return validateMoving(input, pos);
    if (input.isEmpty())
        return Intermediate;
    QString text = input.section(QLatin1Char(' '), 0, 0).trimmed();
    const QString sign = takeSign(text);
    input = sign + text;
    pos = std::min<int>(pos, int(input.size()));
    if (text.isEmpty())
        return Intermediate;
    bool ok = false;
    const double value = toNumber(text, &ok);
    if (!ok || value < 0)
        return Invalid;
    return sendable(value) ? Acceptable : Intermediate;
}

QValidator::State AFValid::validateMoving(QString& input, int& pos) const
{
    if (input.isEmpty())
        return Intermediate;
    QString text = input.section(QLatin1Char(' '), 0, 0).trimmed();
    const QString sign = takeSign(text);
    const auto put = [&](const QString& value) {
        input = sign + value;
        pos = std::min<int>(pos, int(input.size()));
    };
    put(text);
    if (text.isEmpty())
        return Intermediate;
    bool ok = false;
    double value = toNumber(text, &ok);
    if (!ok || value < 0)
        return Invalid;
    if (value >= kLargest) {
        input.chop(1);
        pos = std::min<int>(pos, int(input.size()));
        return Intermediate;
    }
    const int n = tenthsOf(value);
    if (moreThanOneDecimal(text)) {
        value = n / 10.0;
        text = localNumber(value);
        put(text);
    }
    if (n < kFmFirst)
        return Intermediate;
    if (n <= kFmLast)
        return Acceptable;

    const int k = int(std::min(value, kLargest));
    if (value != double(k))
        put(QString::number(k));
    if (k == kLfFirst)
        return Acceptable;
    if (k >= kLfTypedFirst && k <= kLfLast) {
        if (offRaster(k, kLfFirst))
            put(QString::number(onRaster(k, kLfFirst)));
        return Acceptable;
    }
    if (k > kLfLast && k < kToMfFirst) {
        put(QString::number(kLfLast));
        return Acceptable;
    }
    if (k >= kToMfFirst && k < kMfFirst) {
        put(QString::number(kMfFirst));
        return Acceptable;
    }
    if (k >= kMfFirst && k <= kMfTypedLast) {
        if (k > kMfLast)
            put(QString::number(kMfLast));
        else if (offRaster(k, kMfFirst))
            put(QString::number(onRaster(k, kMfFirst)));
        return Acceptable;
    }
    if (k > kMfTypedLast) {
        input.chop(1);
        pos = std::min<int>(pos, int(input.size()));
        return Intermediate;
    }
    return Intermediate;
}

void AFValid::fixup(QString& input) const
{
    if (offBand == OffBand::Moved)
        fixupMoving(input);
}

void AFValid::fixupMoving(QString& input) const
{
    QString text = input.section(QLatin1Char(' '), 0, 0).trimmed();
    const QString sign = takeSign(text);
    bool ok = false;
    const double value = toNumber(text, &ok);
    if (text.isEmpty() || !ok || value < 0) {
        input.clear();
        return;
    }
    const int n = tenthsOf(value);
    if (n < kFmFirst) {
        input = sign + localNumber(kFmFirst / 10.0);
        return;
    }
    if (n <= kFmLast) {
        input = sign + localNumber(n / 10.0);
        return;
    }
    const int k = int(std::min(value, kLargest));
    if (k < kFixupLfFirst) {
        input = sign + localNumber(kFmLast / 10.0);
        return;
    }
    int fixed = k;
    if (k < kLfFirst)
        fixed = kLfFirst;
    else if (k <= kLfLast && offRaster(k, kLfFirst))
        fixed = onRaster(k, kLfFirst);
    else if (k > kLfLast && k < kMfFirst)
        fixed = kMfFirst;
    else if (k >= kMfFirst && k <= kMfLast && offRaster(k, kMfFirst))
        fixed = onRaster(k, kMfFirst);
    else if (k > kMfLast)
        fixed = kMfLast;
    // A value on the raster stays exactly as it was typed.
    if (fixed != k || value != double(k))
        input = sign + QString::number(fixed);
}
