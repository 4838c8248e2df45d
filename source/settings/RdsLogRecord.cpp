#include "settings/RdsLogRecord.h"

#include <algorithm>

QByteArray RdsLogRecord::make(const uchar* group, const QTime& timeOfDay)
{
    if (group == nullptr)
        return {};
    QByteArray record;
    write(record, group, timeOfDay);
    return record;
}

void RdsLogRecord::write(QByteArray& record, const uchar* group, const QTime& timeOfDay)
{
    // Made at its full size at once: appended to, it grew twice, and each
    // growth is a call to the allocator on a board thread.
    if (record.size() != kSize || !record.isDetached())
        record = QByteArray(kSize, Qt::Uninitialized);
    char* bytes = record.data();
    std::copy_n(reinterpret_cast<const char*>(group), kGroupBytes, bytes);
    const quint32 ms = quint32(timeOfDay.isValid() ? timeOfDay.msecsSinceStartOfDay() : 0);
    for (int shift = 0; shift < 32; shift += 8)
        bytes[kGroupBytes + shift / 8] = char((ms >> shift) & 0xFF);
}

QByteArray RdsLogRecord::groupBytes(const QByteArray& record)
{
    return isRecord(record) ? record.left(kGroupBytes) : QByteArray();
}

qint32 RdsLogRecord::msecsSinceMidnight(const QByteArray& record)
{
    if (!isRecord(record))
        return -1;
    quint32 ms = 0;
    for (int i = 0; i < 4; ++i)
        ms |= quint32(quint8(record.at(kGroupBytes + i))) << (8 * i);
    return qint32(ms);
}
