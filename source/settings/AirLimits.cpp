#include "settings/AirLimits.h"

#include <QStringList>

#include <algorithm>

namespace {

// IEC 62106, table of group types: the types and versions an open data
// application may use, and 3A, which announces them: a row of 3A tells a
// receiver which application the data of another row (or of the RDS data
// port) carries. 0, 1, 2, 14 and 15 carry the basic services, 4A the clock,
// 10A the programme type name.
constexpr int kOdaGroupCodes[] = {
    6,  // 3A
    7,  // 3B
    9,  // 4B
    10, // 5A
    11, // 5B
    12, // 6A
    13, // 6B
    14, // 7A
    15, // 7B
    16, // 8A
    17, // 8B
    18, // 9A
    19, // 9B
    21, // 10B
    22, // 11A
    23, // 11B
    24, // 12A
    25, // 12B
    26, // 13A
    27, // 13B
};

constexpr int kTmcGroupType = 8;
constexpr int kAnnouncementGroupType = 3;

QString groupName(int code)
{
    return QString::number(code / 2) + QLatin1Char((code & 1) ? 'B' : 'A');
}

} // namespace

bool AirLimits::isAfFrequency(qint64 tenths)
{
    if (tenths >= kFmFirst && tenths <= kFmLast)
        return true;
    if (tenths >= kLfFirst && tenths <= kLfLast)
        return (tenths - kLfFirst) % kLfMfStep == 0;
    if (tenths >= kMfFirst && tenths <= kMfLast)
        return (tenths - kMfFirst) % kLfMfStep == 0;
    return false;
}

QString AirLimits::afBandsText()
{
    return QStringLiteral("%1..%2, %3..%4 and %5..%6 in steps of %7")
        .arg(kFmFirst)
        .arg(kFmLast)
        .arg(kLfFirst)
        .arg(kLfLast)
        .arg(kMfFirst)
        .arg(kMfLast)
        .arg(kLfMfStep);
}

bool AirLimits::odaMayUse(int groupCode)
{
    for (int code : kOdaGroupCodes) {
        if (code == groupCode)
            return true;
    }
    return false;
}

QString AirLimits::odaGroupsText()
{
    QStringList names;
    for (int code : kOdaGroupCodes)
        names.append(groupName(code));
    return names.join(QLatin1Char(' '));
}

const QList<int>& AirLimits::odaTypesA()
{
    static const QList<int> types = [] {
        QList<int> list;
        for (int code : kOdaGroupCodes) {
            if ((code & 1) == 0 && code / 2 != kTmcGroupType && code / 2 != kAnnouncementGroupType)
                list.append(code / 2);
        }
        return list;
    }();
    return types;
}

bool AirLimits::isOdaTypeA(qint64 type)
{
    return type >= 0 && type < 16 && odaTypesA().contains(int(type));
}

QString AirLimits::odaTypesAText()
{
    QStringList numbers;
    for (int type : odaTypesA())
        numbers.append(QString::number(type));
    return numbers.join(QLatin1Char(' '));
}

bool AirLimits::isTmcLabel(qint64 label)
{
    if (label < 0)
        return false;
    const qint64 number = label >> kTmcLabelShift;
    if (number > kLastTmcLabel)
        return false;
    const qint64 value = label & ((qint64(1) << kTmcLabelShift) - 1);
    return value < (qint64(1) << kTmcLabelWidth[size_t(number)]);
}

int AirLimits::tmcLabelBits(const KeyInfo& info, const QString& item)
{
    if (info.fields.empty() || info.fields.back().domain != KeyInfo::TmcLabel)
        return 0;
    const QStringList values = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int bits = 0;
    for (qsizetype i = qsizetype(info.fields.size()) - 1; i < values.size(); ++i) {
        const qint64 label = values[i].toLongLong();
        if (!isTmcLabel(label))
            continue;
        bits += kTmcLabelNumberBits + kTmcLabelWidth[size_t(label >> kTmcLabelShift)];
    }
    return bits;
}

bool AirLimits::isSampleRate(qint64 rate)
{
    return std::find(kSampleRates.cbegin(), kSampleRates.cend(), rate) != kSampleRates.cend();
}

QString AirLimits::sampleRatesText()
{
    QStringList rates;
    for (int rate : kSampleRates)
        rates.append(QString::number(rate));
    return rates.join(QLatin1Char(' '));
}
