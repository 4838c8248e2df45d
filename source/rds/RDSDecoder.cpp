/*
 * Keeps the RDS monitoring state of each channel and serves the shown channel's group statistics
 * as a four-column table. addGroup unpacks a log record into the channel's state, recomputes the
 * check words to flag bad blocks, tracks the spacing of 8A groups and records 3A ODA
 * announcements. It then counts the group under its five-bit code. count keeps the channel's row
 * list equal to its sorted count keys and notifies views only for the channel chosen by setLog.
 * The return value of addGroup and the column-0 checkboxes share logFilter, which holds the group
 * codes that are not to be logged.
 */
#include "rds/RDSDecoder.h"

#include "board/RdsGroupBytes.h"
#include "rds/RdsLogging.h"
#include "settings/RdsLogRecord.h"

#include <QDateTime>

#include <chrono>

namespace {

// Groups per minute at 1187.5 bit/s and 104 bits per group.
constexpr double kGroupsPerMinute = 685.0961538461538;
constexpr int kCode8A = RDSDecoder::kCode8AApplication;
// A group's code is its type number times two plus the version bit, so 3A is 3 × 2 + 0 = 6.
constexpr int kCode3A = 6;
// Blocks B, C and D of the error flags.
constexpr quint8 kAnnouncementBlocks = 0x0E;

} // namespace

RDSDecoder::RDSDecoder(QObject* parent) : QAbstractTableModel(parent)
{
    // Index 0 is a state that addGroup never fills; group() returns it for channels out of range.
    for (int channel = 0; channel <= kChannels; ++channel)
        reset(channel);
}

RDSDecoder::~RDSDecoder()
{
    qCDebug(lcRds, "~RDS decoder model");
}

int RDSDecoder::clampChannel(int channel)
{
    return qBound(0, channel, kChannels);
}

namespace {

// The offset of local time from UTC at the start of today. Asking the time
// zone reads its file again each time, and the monitor asks for every
// group, hundreds of times a second: the answer is kept for a minute.
qint64 localOffsetMs()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kKeep = std::chrono::minutes(1);
    // thread_local, so each thread caches its own offset and the time it was asked.
    thread_local Clock::time_point askedAt;
    thread_local qint64 offsetMs = 0;
    thread_local bool asked = false;
    const Clock::time_point now = Clock::now();
    if (!asked || now - askedAt >= kKeep) {
        // Taken at today's midnight and asked again at most once a minute.
        const QDateTime startOfToday(QDate::currentDate(), QTime(0, 0));
        offsetMs = qint64(startOfToday.offsetFromUtc()) * 1000;
        askedAt = now;
        asked = true;
    }
    return offsetMs;
}

} // namespace

QTime RDSDecoder::timeOfRecord(const QByteArray& record)
{
    // The record carries UTC; the view shows the local time of day.
    const qint64 offsetMs = localOffsetMs();
    const qint64 ms = qint64(quint32(RdsLogRecord::msecsSinceMidnight(record))) + offsetMs;
    constexpr qint64 kDayMs = 24LL * 3600 * 1000;
    // Adding the offset can push the time past either end of the day, and % keeps the sign of its
    // left operand, so the value is folded twice. For example, 00:30 UTC with offset -1 h gives
    // -1,800,000 ms, which folds to 84,600,000 ms, that is 23:30.
    return QTime::fromMSecsSinceStartOfDay(int(((ms % kDayMs) + kDayMs) % kDayMs));
}

quint8 RDSDecoder::checkBlocks(const RdsGroup& group)
{
    // The check words are recomputed from the data, as a receiver does; the
    // encoder's own check words are not trusted.
    quint8 flags = 0;
    for (int block = RdsGroup::A; block <= RdsGroup::D; ++block) {
        const quint16 expected = RdsGroup::checkword(group.blocks[block], group.offsetFor(block));
        // Bit `block` of the result marks a block whose stored check word (its low ten bits)
        // differs from the recomputed one. A bad block C alone therefore gives errors = 1.
        if (expected != (group.checks[block] & 0x3FF))
            flags |= quint8(1 << block);
    }
    return flags;
}

bool RDSDecoder::addGroup(int channel, const QByteArray& record)
{
    if (!RdsLogRecord::isRecord(record) || channel < 1 || channel > kChannels)
        return false;
    RdsChannelState& state = states[channel];
    state.time = timeOfRecord(record);
    state.group = RdsGroupBytes::unpack(reinterpret_cast<const quint8*>(record.constData()));
    state.errorFlags = checkBlocks(state.group);
    state.errors = quint8(qPopulationCount(state.errorFlags));

    const quint16 b = state.group.blocks[RdsGroup::B];
    // The top five bits of block B form the group code that is counted and filtered.
    const int code = b >> 11;
    if (code == kCode8A) {
        // tmcSpacing is one member shared by all channels. It holds how many groups came on this
        // channel since its previous 8A.
        tmcSpacing = state.since8A;
        state.since8A = 0;
    } else {
        ++state.since8A;
    }
    count(channel, code);

    // An ODA announcement is taken only when blocks B, C and D all check out; block A does not
    // matter.
    if (code == kCode3A && (state.errorFlags & kAnnouncementBlocks) == 0) {
        const quint16 application = b & 0x1F;
        // The application group code from block B is stored under the identifier in block D, and
        // that code in turn keys the message in block C.
        state.odaTypes[state.group.blocks[RdsGroup::D]] = application;
        state.odaMessages[application] = state.group.blocks[RdsGroup::C];
    }
    // True means the group is to be logged, because its code is not in logFilter.
    return !logFilter.contains(code);
}

void RDSDecoder::count(int channel, int code)
{
    RdsChannelState& state = states[channel];
    // Each group counts twice: under its own code and under kTotal.
    ++state.counts[RdsChannelState::kTotal];
    const bool known = state.counts.contains(code);
    ++state.counts[code];
    if (!known)
        state.rows = state.counts.keys();
    if (channel != shownChannel)
        return;
    // A new code adds a row, so views must re-query the layout; otherwise only cell values change.
    if (!known) {
        emit layoutChanged();
        return;
    }
    // One more group changes the total and so every row's rate and share.
    emit dataChanged(index(0, 1), index(rowCount() - 1, kColumns - 1), {});
}

RdsChannelState RDSDecoder::group(int channel) const
{
    if (channel < 1 || channel > kChannels)
        return states[0];
    return states[channel];
}

void RDSDecoder::reset(int channel)
{
    channel = clampChannel(channel);
    RdsChannelState& state = states[channel];
    state.rows.clear();
    state.counts.clear();
    state.odaTypes.clear();
    state.odaMessages.clear();
    state.errors = 0;
    // Time, last group and error flags are kept; only the counts, rows, ODA maps and error count
    // are cleared.
    if (channel == shownChannel)
        emit layoutChanged();
}

void RDSDecoder::resetAll()
{
    for (int channel = 0; channel <= kChannels; ++channel)
        reset(channel);
}

void RDSDecoder::setLog(int channel)
{
    // Switching channel drops the TMC bits collected so far.
    tmcBitCount = 0;
    shownChannel = clampChannel(channel);
    emit layoutChanged();
}

int RDSDecoder::rowCount(const QModelIndex&) const
{
    return int(states[shownChannel].rows.size());
}

int RDSDecoder::columnCount(const QModelIndex&) const
{
    return kColumns;
}

QString RDSDecoder::cellText(int key, int column) const
{
    const QMap<int, int>& counts = states[shownChannel].counts;
    const int amount = counts.value(key);
    // The total row exists once a group was counted, so the total is not 0.
    const double share = double(amount) / counts.value(RdsChannelState::kTotal);
    switch (column) {
    case 0:
        if (key == RdsChannelState::kTotal)
            return tr("Summe");
        // Key 5 reads "2B" and key 16 reads "8A".
        return QString::number(key >> 1) + ((key & 1) ? u'B' : u'A');
    case 1:
        return QString::number(amount);
    case 2:
        // 137 groups out of a total of 685 give a share of 0.2, shown as 137 per minute here and
        // as "20.0 %" below.
        return QString::number(share * kGroupsPerMinute, 'f', 0);
    default:
        return QStringLiteral("%1 %").arg(share * 100.0, 0, 'f', 1);
    }
}

QVariant RDSDecoder::data(const QModelIndex& index, int role) const
{
    const QList<int>& rows = states[shownChannel].rows;
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= rows.size() ||
        index.column() >= kColumns)
        return {};
    const int key = rows.at(index.row());
    if (role == Qt::DisplayRole)
        return cellText(key, index.column());
    if (role == Qt::CheckStateRole && index.column() == 0 && key != RdsChannelState::kTotal)
        return logFilter.contains(key) ? Qt::Unchecked : Qt::Checked;
    return {};
}

bool RDSDecoder::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QList<int>& rows = states[shownChannel].rows;
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || index.row() < 0 ||
        index.row() >= rows.size())
        return false;
    const int key = rows.at(index.row());
    // Unchecked (0) adds the code to logFilter, so addGroup returns false for it from then on.
    if (value.toInt() == 0)
        logFilter.insert(key);
    else
        logFilter.remove(key);
    return true;
}

QVariant RDSDecoder::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    if (section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole) {
        const QString titles[kColumns] = {tr("Gruppe"), tr("Gesamt"), tr("G / min"), tr("Prozent")};
        return titles[section];
    }
    if (role == Qt::ToolTipRole) {
        const QString tips[kColumns] = {tr("RDS-Gruppe filtern"), tr("Pakete insgesamt gesendet"),
                                        tr("Gruppen pro Minute"), tr("Prozent")};
        return tips[section];
    }
    return {};
}

Qt::ItemFlags RDSDecoder::flags(const QModelIndex& index) const
{
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}
