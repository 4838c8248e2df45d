/*
 * Decodes the RDS groups received on each channel and shows those of the channel picked in the
 * stat combo. appendRdsLog passes each record to the RDSDecoder; for the shown channel,
 * showDecoded fills the PI, PTY, TP/TA, DI, PS, PTYN, long PS and AF labels, and logLine writes
 * one log line. RadioText, eRT and RT+ are gathered in the monitor state and rendered by
 * decodeText and markedHtml, with the segment just received highlighted. Log lines and text HTML
 * are buffered and flushed by one queued showPending call per turn of the event loop. setLog
 * clears the views and the monitor state whenever the shown channel changes.
 */
#include "rds/TabRDSMonitor.h"

#include "board/AfCodeList.h"
#include "gui/ModalQuestions.h"
#include "rds/RDSDecoder.h"
#include "rds/RdsFields.h"
#include "rds/RdsLogging.h"
#include "rds/TabRDS.h"
#include "settings/FMSettings.h"
#include "settings/RDSSource.h"
#include "settings/RdsCharset.h"
#include "settings/RdsLogRecord.h"
#include "ui_TabRDSMonitor.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace {

// Group codes (B >> 11): type number * 2 plus the version bit.
constexpr int kCode0A = 0, kCode0B = 1, kCode1A = 2, kCode2A = 4, kCode2B = 5;
constexpr int kCode4A = 8, kCode10A = 20, kCode15A = 30;
constexpr int kCode15B = 31;

constexpr int kChannelCount = 96; // four boards of 24 channels
// Combo entry 0 is the "<Kanal wählen>" placeholder, so a combo index equals its channel number.
constexpr int kFirstChannel = 1;
// The log keeps its last lines only: a channel sends some 40,000 groups an
// hour, and the log would otherwise grow without end.
constexpr int kLogLines = 10000;

// Error flags of RdsChannelState, one bit per block.
constexpr quint8 kBadA = 0x1, kBadB = 0x2, kBadC = 0x4, kBadD = 0x8;

// Application identifiers (RDS forum register).
constexpr quint16 kAidRtPlus = 0x4BD7, kAidErt = 0x6552;

// AF codes of EN 50067 clause 3.2.1.6: 224-249 count the list, 250 announces
// an LF/MF frequency in the second code.
constexpr quint8 kCountFirst = AfCodeList::kCountBase, kCountLast = kCountFirst + 25;
// Compared with the first AF code of block C in showAFs: if they match, the second code is read as
// an LF/MF frequency.
constexpr quint8 kLfMfFollows = AfCodeList::kLfMfFlag >> 8;
// FM frequencies end at 107.9 MHz, LF starts at 153 kHz (in 100 Hz).
constexpr int kLowestLfMf = 1500;
// An AF not seen again for this long has left the list.
constexpr int kAfLifetimeSeconds = 20;

// A version-A 2 group carries four RadioText characters (blocks C and D), a version-B one only two
// (block D).
constexpr int kRtCharsA = 4, kRtCharsB = 2;
const QString kRtName = QStringLiteral("RT");
const QString kErtName = QStringLiteral("eRT");
const QString kRtPlusName = QStringLiteral("RT+");
constexpr int kErtChars = 4;

// Groups per minute at 1187.5 bit/s and 104 bits per group.
constexpr double kGroupsPerMinute = 685.0961538461538;

// Decoding modes of decodeText.
constexpr quint8 kModeUtf8 = 1, kModeChosen = 4;
// What the text view shows (view mode bits).
constexpr quint8 kViewRt = 1, kViewErt = 2, kViewRtPlus = 4, kViewHex = 8;

// Four upper-case hex digits with leading zeros, e.g. 0x2a gives "002A".
QString hex4(quint16 word)
{
    return QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
}

// The given bit of the word as the character '1' or '0', for the bit strings of the log and the DI
// label.
QChar bit(quint16 word, int number)
{
    return (word >> number) & 1 ? u'1' : u'0';
}

// Marks behind an AF entry: light enough that the black text on them reads
// in a light and a dark colour scheme alike.
constexpr QRgb kRegionalMark = 0x8CAAFF;
constexpr QRgb kLfMfMark = 0x00FF00;

// The trailing space keeps the coloured entries apart like the plain ones, which get a space of
// their own.
QString colouredSpan(QRgb mark, const QString& text)
{
    return QStringLiteral("<span style=\"background-color: rgb(%1,%2,%3); color: rgb(0,0,0);\">"
                          "%4</span> ")
        .arg(qRed(mark))
        .arg(qGreen(mark))
        .arg(qBlue(mark))
        .arg(text);
}

// The text view buttons show which segment came last, and still say what
// they show.
QString progressText(const QString& view, int count)
{
    return view + QLatin1Char(' ') + QString::number(count);
}

void setIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// Big-endian: the high byte goes to at, the low byte to at + 1. The array must already hold at + 2
// bytes.
void putWord(QByteArray& bytes, int at, quint16 word)
{
    bytes[at] = char(word >> 8);
    bytes[at + 1] = char(word & 0xFF);
}

// The marks counted in characters: what the bytes in front of each decode to.
int charactersBefore(QTextCodec* codec, const QByteArray& bytes, int mark)
{
    // A negative mark counts as 0. For example, UTF-8 bytes "äb" with mark 2 decode to 1
    // character, so the highlight starts after "ä".
    return codec->toUnicode(bytes.left(std::max(0, mark))).size();
}

QString utf16le(const QByteArray& bytes)
{
    // Low byte first. An odd trailing byte is dropped, e.g. bytes 41 00 42 give "A".
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(quint8(bytes[i]) | quint16(quint8(bytes[i + 1])) << 8));
    return text;
}

} // namespace

// The decoder is both the statistics model of pTable and the per-channel group store; the log
// keeps at most kLogLines blocks.
TabRDSMonitor::TabRDSMonitor(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TabRDSMonitor>())
{
    ui->setupUi(this);
    ptyNames = TabRDS::fillPTYList();
    ui->pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    decoder = new RDSDecoder(this);
    ui->pTable->setModel(decoder);
    ui->pLog->setMaximumBlockCount(kLogLines);
    ui->gCount->setEnabled(true);

    connect(ui->Brestart, &QToolButton::clicked, this, &TabRDSMonitor::restartStat);
    connect(ui->saveLog, &QPushButton::clicked, this, &TabRDSMonitor::saveLog);
    for (QPushButton* button : {ui->BRT, ui->BRTp, ui->BeRT})
        connect(button, &QPushButton::clicked, this, &TabRDSMonitor::setDec);
    // Connected first, so this tab flushes its old lines and writes the new heading before the
    // decoder switches its own channel.
    connect(ui->stat, &QComboBox::currentIndexChanged, this, &TabRDSMonitor::setLog);
    connect(ui->stat, &QComboBox::currentIndexChanged, decoder, &RDSDecoder::setLog);
}

TabRDSMonitor::~TabRDSMonitor()
{
    RdsFields::detachChildren(this);
}

// Channel data from a former store no longer applies, so all decoder state and the rate titles
// start afresh.
void TabRDSMonitor::setStore(QSharedPointer<FMSettings> settings)
{
    store = std::move(settings);
    decoder->resetAll();
    resetTitles();
}

// The combo is rebuilt from the placeholder and the selection restored by its text. If that text
// is gone, index 0 stays selected after clear and addItem.
void TabRDSMonitor::fillChannelCombo(int count)
{
    qCDebug(lcRds, "rds: statistics %d", count);
    const QString shown = ui->stat->currentText();
    ui->stat->clear();
    ui->stat->addItem(tr("<Kanal wählen>"));
    for (int channel = kFirstChannel; channel <= count; ++channel)
        setChannelText(channel);
    const int entry = ui->stat->findText(shown);
    if (entry >= 0)
        ui->stat->setCurrentIndex(entry);
}

// Channels outside 1..96 are ignored. Empty items pad the combo so that index == channel. Remote
// access wins over log playback, and playback wins over the plain source number, e.g. channel 5 on
// source 3 reads "Kanal 5 (RDS-Quelle 3)".
void TabRDSMonitor::setChannelText(int channel)
{
    if (channel < kFirstChannel || channel > kChannelCount)
        return;
    while (ui->stat->count() <= channel)
        ui->stat->addItem(QString());
    // rdsId is non-zero only when a store is set, which the rdsSource call further down depends
    // on.
    const int rdsId = store ? store->channel(channel).idrds : 0;
    QString extra;
    if (remoteChannels.contains(channel))
        extra = tr("Fernzugriff");
    else if (rdsId != 0 && store->rdsSource(rdsId).playsLogFiles())
        extra = tr("aus Log Datei");
    QString text = tr("Kanal %1").arg(channel);
    if (!extra.isEmpty())
        text += QStringLiteral(" (") + extra + QLatin1Char(')');
    else if (rdsId != 0)
        text += tr(" (RDS-Quelle %1)").arg(rdsId);
    ui->stat->setItemText(channel, text);
}

// Only channels already in the combo are refreshed, so a channel whose source changed shows the
// new note at once.
void TabRDSMonitor::showChannelsOf(int rdsId)
{
    if (!store)
        return;
    for (int channel = kFirstChannel; channel < ui->stat->count(); ++channel) {
        if (store->channel(channel).idrds == rdsId)
            setChannelText(channel);
    }
}

void TabRDSMonitor::setRemote(int channel, bool remote)
{
    if (remote)
        remoteChannels.insert(channel);
    else
        remoteChannels.remove(channel);
    setChannelText(channel);
}

void TabRDSMonitor::setMonitorClock(std::function<qint64()> secondsSinceEpoch)
{
    monitor.now = std::move(secondsSinceEpoch);
}

// Only the channel shown in the combo reaches the views; other channels are still counted by the
// decoder.
void TabRDSMonitor::appendRdsLog(int channel, const QVariant& value)
{
    // The board engine writes its comments as texts; a group record is
    // always bytes, also when its PI begins with the byte of '#'.
    if (value.typeId() == QMetaType::QString) {
        const QString comment = value.toString();
        if (comment.startsWith(QLatin1Char('#')) && ui->stat->currentIndex() == channel)
            appendLine(comment);
        return;
    }
    const QByteArray record = value.toByteArray();
    // A record the decoder refuses adds no line and changes no label.
    if (!decoder->addGroup(channel, record) || ui->stat->currentIndex() != channel)
        return;
    const RdsChannelState state = decoder->group(channel);
    showDecoded(state);
    appendLine(logLine(state, record));
}

void TabRDSMonitor::appendLine(const QString& line)
{
    pendingLines.append(line);
    // Lines the log would drop at once need not reach it.
    if (pendingLines.size() > kLogLines)
        pendingLines.removeFirst();
    scheduleShow();
}

void TabRDSMonitor::showText(const QString& html)
{
    pendingText = html;
    textPending = true;
    scheduleShow();
}

// showScheduled allows only one queued call at a time, so many groups arriving in one turn of the
// event loop cost one append and one setHtml.
void TabRDSMonitor::scheduleShow()
{
    if (showScheduled)
        return;
    showScheduled = true;
    QMetaObject::invokeMethod(this, &TabRDSMonitor::showPending, Qt::QueuedConnection);
}

void TabRDSMonitor::showPending()
{
    // The flag is cleared before the flush, so lines added after this point schedule a new call.
    showScheduled = false;
    if (!pendingLines.isEmpty()) {
        ui->pLog->appendPlainText(pendingLines.join(QLatin1Char('\n')));
        pendingLines.clear();
    }
    if (textPending) {
        ui->tRT->setHtml(pendingText);
        pendingText.clear();
        textPending = false;
    }
}

// Example: B = 0x2400 gives group " 2A" (type 2, bit 11 clear). TP is bit 10 of B; TA is bit 4 in
// types 0 and 15, '_' otherwise. The error count is appended only when it is non-zero.
QString TabRDSMonitor::logLine(const RdsChannelState& state, const QByteArray& record)
{
    const auto& blocks = state.group.blocks;
    const quint16 b = blocks[RdsGroup::B];
    QString line;
    if (ui->sTime->isChecked())
        line = state.time.toString(QStringLiteral("hh:mm:ss.zzz "));
    if (ui->sRaw->isChecked())
        line += QString::fromLatin1(record.left(RdsLogRecord::kGroupBytes).toHex());
    else
        line += QStringLiteral("%1 %2 %3 %4")
                    .arg(hex4(blocks[RdsGroup::A]), hex4(b), hex4(blocks[RdsGroup::C]),
                         hex4(blocks[RdsGroup::D]));
    if (ui->sGroup->isChecked())
        line += QStringLiteral(" %1%2").arg(b >> 12, 2).arg(QChar((b & 0x0800) ? u'B' : u'A'));
    if (ui->sPTY->isChecked())
        line += QStringLiteral(" %1").arg((b >> 5) & 0x1F, 2);
    if (ui->sTP->isChecked()) {
        // TA travels with TP only in groups 0 and 15.
        const int type = b >> 12;
        line += u' ';
        line += bit(b, 10);
        line += (type == 0 || type == 15) ? bit(b, 4) : QChar(u'_');
    }
    if (ui->sDI->isChecked())
        decoder->decodeGroup(state, line);
    if (ui->sCRC->isChecked() && state.errors != 0)
        line += QStringLiteral(" *%1").arg(state.errors);
    return line;
}

// PI comes from block A, or from block C of a version-B group when B and C are good. A bad block B
// ends here, since it carries the group type and all fields below.
void TabRDSMonitor::showDecoded(const RdsChannelState& state)
{
    const quint8 bad = state.errorFlags;
    const quint16 a = state.group.blocks[RdsGroup::A];
    const quint16 b = state.group.blocks[RdsGroup::B];
    const quint16 c = state.group.blocks[RdsGroup::C];
    const quint16 d = state.group.blocks[RdsGroup::D];

    // Version-B groups repeat the PI in block C.
    if (!(bad & kBadA))
        setIfChanged(ui->lPI, QString::number(a, 16).toUpper());
    else if (!(bad & (kBadB | kBadC)) && (b & 0x0800))
        setIfChanged(ui->lPI, QString::number(c, 16).toUpper());
    if (bad & kBadB)
        return;

    setIfChanged(ui->lPTY, ptyNames.value((b >> 5) & 0x1F));
    if (ui->cbTP->isChecked() != bool(b & 0x0400))
        ui->cbTP->setChecked(b & 0x0400);

    // Type and version together, e.g. B = 0x0800 gives code 1, group 0B.
    const int code = b >> 11;
    if (code == kCode0A || code == kCode0B || code == kCode15B) {
        if (ui->cbTA->isChecked() != bool(b & 0x0010))
            ui->cbTA->setChecked(b & 0x0010);
        // Each segment carries one DI bit, kept at the bit position equal to the segment number:
        // segment 3 with bit 2 of B set sets bit 3, shown as "Stereo".
        const int segment = b & 3;
        monitor.diBits = quint8((monitor.diBits & ~(1 << segment)) | (((b >> 2) & 1) << segment));
        const quint8 di = monitor.diBits;
        ui->lDB->setText(QString(bit(b, 3)) + bit(di, 3) + bit(di, 2) + bit(di, 1) + bit(di, 0));
        QString tip = QStringLiteral("\n%1____: ").arg(bit(b, 3)) +
                      ((b & 0x0008) ? QStringLiteral("Music") : QStringLiteral("Speech"));
        tip += QStringLiteral("\n_%1___: ").arg(bit(di, 3)) +
               ((di & 8) ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
        if (di & 4)
            tip += QStringLiteral("\n__1__: ") + tr("Kunstkopf");
        if (di & 2)
            tip += QStringLiteral("\n___1_: ") + tr("Komprimiert");
        tip += QStringLiteral("\n____%1: ").arg(bit(di, 0)) +
               ((di & 1) ? QStringLiteral("dynamic PTY") : QStringLiteral("static PTY"));
        ui->lDB->setToolTip(tip);
    }

    switch (code) {
    case kCode0A:
    case kCode0B:
        // Only 0A carries AF codes in block C. The PS segment n puts two characters at 2n, and
        // decodeText highlights them.
        if (code == kCode0A && !(bad & kBadC))
            showAFs(c);
        if (!(bad & kBadD)) {
            const int n = b & 3;
            putWord(monitor.ps, 2 * n, d);
            ui->lPS->setText(
                decodeText(monitor.ps, 2 * n, 2 * n + 2, RdsViewState::kPsBytes, kModeChosen));
        }
        break;
    case kCode2A:
    case kCode2B:
        showRadioText(b, c, d, bad);
        break;
    // A change of the PTYN A/B flag blanks the name before the new segment is written; segment n
    // (0 or 1) fills four bytes at 4n.
    case kCode10A: {
        const int n = b & 1;
        const quint8 flag = (b >> 4) & 1;
        if (flag != monitor.ptynFlag) {
            monitor.ptynFlag = flag;
            monitor.ptyn.fill(' ');
        }
        if (!(bad & kBadC))
            putWord(monitor.ptyn, 4 * n, c);
        if (!(bad & kBadD))
            putWord(monitor.ptyn, 4 * n + 2, d);
        ui->lPTYN->setText(
            decodeText(monitor.ptyn, 4 * n, 4 * n + 4, RdsViewState::kPtynBytes, kModeChosen));
        break;
    }
    case kCode15A:
        if (!(bad & (kBadC | kBadD))) {
            // Eight segments of four bytes each, placed at 4n; both C and D must be good.
            const int n = b & 7;
            putWord(monitor.longPs, 4 * n, c);
            putWord(monitor.longPs, 4 * n + 2, d);
            // The long PS is UTF-8 unless another coding is chosen.
            const int chosen = ui->cbDecode->currentIndex();
            ui->lLPS->setText(decodeText(monitor.longPs, 4 * n, 4 * n + 4,
                                         RdsViewState::kLongPsBytes,
                                         chosen <= 0 ? kModeUtf8 : quint8(chosen)));
        }
        break;
    // 15B needs nothing beyond the TA and DI handling above.
    case kCode15B:
        break;
    // Any other group, 1A and 4A included, goes to showOda, which acts only on groups registered
    // for eRT or RT+.
    default:
        showOda(state);
        break;
    }
}

// A count code makes the second frequency the head of the list that follows. Later pairs go into
// that head's map, keyed by frequency with the time last seen. Before any count code the head is 0
// and pairs are ignored. The label is redrawn only when an entry was added or aged out.
void TabRDSMonitor::showAFs(quint16 c)
{
    const quint8 first = quint8(c >> 8);
    const quint8 second = quint8(c & 0xFF);
    const bool lfMf = first == kLfMfFollows;
    int f1 = lfMf ? 0 : AfCodeList::afFrequency(first, false);
    int f2 = AfCodeList::afFrequency(second, lfMf);
    const int now = monitor.afClock();
    bool changed = false;

    if (first >= kCountFirst && first <= kCountLast) {
        monitor.afHead = f2; // the tuned frequency heads the list that follows
    } else if (monitor.afHead != 0) {
        // Method B: a pair in descending order is a regional variant.
        if (f1 != 0 && f2 != 0 && f2 < f1) {
            f1 = -f1;
            f2 = -f2;
        }
        QMap<int, int>& list = monitor.afLists[monitor.afHead];
        for (const int frequency : {f1, f2}) {
            // Zero codes carry no frequency, and the head itself, with or without the regional
            // sign, is not listed under its own list.
            if (frequency == 0 || std::abs(frequency) == monitor.afHead)
                continue;
            changed |= !list.contains(frequency);
            list.insert(frequency, now);
        }
    }

    // Entries older than kAfLifetimeSeconds are erased from every list, not only the current one.
    for (auto list = monitor.afLists.begin(); list != monitor.afLists.end(); ++list) {
        for (auto entry = list->begin(); entry != list->end();) {
            const int age = now - entry.value();
            if (age <= kAfLifetimeSeconds) {
                ++entry;
                continue;
            }
            qCDebug(lcRds, "dec: remove old AF %d %d", entry.key(), age);
            entry = list->erase(entry);
            changed = true;
        }
    }
    if (!changed)
        return;

    QStringList lists;
    for (auto list = monitor.afLists.cbegin(); list != monitor.afLists.cend(); ++list) {
        QString text = QStringLiteral("%1: ").arg(list.key() * 0.1, 0, 'f', 1);
        for (auto entry = list->cbegin(); entry != list->cend(); ++entry) {
            const int frequency = entry.key();
            if (frequency < 0)
                text += colouredSpan(kRegionalMark, RDSDecoder::frequencyText(-frequency));
            else if (frequency >= kLowestLfMf)
                text += colouredSpan(kLfMfMark, RDSDecoder::frequencyText(frequency));
            else
                text += RDSDecoder::frequencyText(frequency) + u' ';
        }
        lists.append(text);
    }
    monitor.afText = lists.join(QStringLiteral("<br/>"));
    ui->lAF->setText(monitor.afText);
}

// The segment address is b & 0x0F, so a text has up to 16 segments. At segment 0, rtLength becomes
// the previous cycle's length: a cycle that reached segment 7 in version A gives 8 * 4 = 32, so a
// shorter new text drops the old tail. A change of the A/B flag blanks the buffer.
void TabRDSMonitor::showRadioText(quint16 b, quint16 c, quint16 d, quint8 bad)
{
    const bool versionA = !(b & 0x0800);
    const int n = b & 0x0F;
    const int chars = versionA ? kRtCharsA : kRtCharsB;
    ui->BRT->setText(progressText(kRtName, n));
    // Segment 0 closes a cycle: the text is as long as that cycle went.
    if (n == 0)
        monitor.rtLength = monitor.rtSegments * chars;
    monitor.rtLength = std::max(monitor.rtLength, (n + 1) * chars);
    monitor.rtSegments = n + 1;
    const quint8 flag = (b >> 4) & 1;
    if (flag != monitor.rtFlag) {
        monitor.rtFlag = flag;
        monitor.rt.fill(' ');
    }
    if (versionA) {
        if (!(bad & kBadC))
            putWord(monitor.rt, 4 * n, c);
        if (!(bad & kBadD))
            putWord(monitor.rt, 4 * n + 2, d);
    } else if (!(bad & kBadD)) {
        putWord(monitor.rt, 2 * n, d);
    }
    if (viewMode & kViewRt)
        showText(decodeText(monitor.rt, chars * n, chars * (n + 1), monitor.rtLength, kModeChosen));
}

void TabRDSMonitor::showOda(const RdsChannelState& state)
{
    const quint8 bad = state.errorFlags;
    const quint16 b = state.group.blocks[RdsGroup::B];
    const quint16 c = state.group.blocks[RdsGroup::C];
    const quint16 d = state.group.blocks[RdsGroup::D];
    const int code = b >> 11;
    // True only when the decoder registered this application for exactly this group code.
    auto carries = [&](quint16 aid) {
        return state.odaTypes.contains(aid) && state.odaTypes.value(aid) == code;
    };

    if (carries(kAidErt)) {
        // eRT has up to 32 segments of four bytes. Bit 0 of its message selects UTF-8 (mode 1);
        // otherwise decodeText falls to decodeUnflagged.
        const int n = b & 0x1F;
        if (n == 0)
            monitor.ertLength = monitor.ertSegments * kErtChars;
        monitor.ertLength = std::max(monitor.ertLength, (n + 1) * kErtChars);
        monitor.ertSegments = n + 1;
        ui->BeRT->setText(progressText(kErtName, n));
        if (!(bad & kBadC))
            putWord(monitor.ert, 4 * n, c);
        if (!(bad & kBadD))
            putWord(monitor.ert, 4 * n + 2, d);
        monitor.ertMessage = state.odaMessages.value(quint16(code));
        if (viewMode & kViewErt)
            showText(decodeText(monitor.ert, 4 * n, 4 * n + 4, monitor.ertLength,
                                quint8(monitor.ertMessage & 1)));
        return;
    }
    if (carries(kAidRtPlus)) {
        monitor.rtPlusMessage = state.odaMessages.value(quint16(code));
        // Each tag is a 6-bit type, a 6-bit start and a length, packed as start << 8 | length. The
        // second tag's length has only 5 bits. Type 0 is not stored; a later tag of the same type
        // replaces the earlier one.
        const quint8 type1 = quint8(((b & 7) << 3) | (c >> 13));
        const quint16 tag1 = quint16((((c >> 7) & 0x3F) << 8) | ((c >> 1) & 0x3F));
        const quint8 type2 = quint8(((c & 1) << 5) | (d >> 11));
        const quint16 tag2 = quint16((((d >> 5) & 0x3F) << 8) | (d & 0x1F));
        if (type1 != 0)
            monitor.rtPlusTags.insert(type1, tag1);
        if (type2 != 0)
            monitor.rtPlusTags.insert(type2, tag2);
        if (!monitor.rtPlusTags.isEmpty())
            ui->BRTp->setText(progressText(kRtPlusName, int(monitor.rtPlusTags.size())));
        if (viewMode & kViewRtPlus)
            showText(textHtml());
    }
}

// Message bit 13 selects the eRT as the base text, otherwise the RadioText. Each tag shows its
// class name, when known, and base.mid(start, length + 1), e.g. start 10 and length 4 give five
// characters from 10.
QString TabRDSMonitor::textHtml()
{
    QString base;
    // RT+ message bit 13: the tags point into the eRT, not the RadioText.
    if (monitor.rtPlusMessage & 0x2000) {
        base = decodeText(monitor.ert, -1, -1, monitor.ertLength, quint8(monitor.ertMessage & 1));
    } else {
        base = QString::fromUtf8(monitor.rt);
        // Received bytes may hold anything: no '<' of theirs may open a tag.
        base.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    }
    // Reverts markedHtml's line breaks and space entities, so tag offsets count characters again.
    base.replace(QStringLiteral("<br>"), QStringLiteral(" "));
    base.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    const QStringList& names = TabRDS::rtplusClassNames();
    QString html;
    for (auto tag = monitor.rtPlusTags.cbegin(); tag != monitor.rtPlusTags.cend(); ++tag) {
        if (tag.key() < names.size())
            html += names.at(tag.key()) + QStringLiteral(": ");
        html += base.mid(tag.value() >> 8, (tag.value() & 0xFF) + 1) + QStringLiteral("<br>");
    }
    return html;
}

// A share is count / (total + 1), which keeps an empty count from dividing by zero. pairShares is
// cleared so A/B sums from a former pass are not reused.
void TabRDSMonitor::updateStatistics()
{
    const RdsChannelState state = decoder->group(ui->stat->currentIndex());
    const double total = state.counts.value(RdsChannelState::kTotal);
    pairShares.clear();
    for (auto it = state.counts.cbegin(); it != state.counts.cend(); ++it)
        rateTitle(it.key(), it.value() / (total + 1));
    // Without 15B groups its title gets an empty suffix, clearing any former rate.
    if (!state.counts.contains(kCode15B))
        emit rateShown(kCode15B, QString());
}

void TabRDSMonitor::rateTitle(int code, double share)
{
    // E.g. a share of 0.25 gives lround(171.27) = 171 groups a minute and "25.0" percent.
    auto perMinute = [](double part) { return std::lround(part * kGroupsPerMinute); };
    auto percent = [](double part) { return QString::number(part * 100.0, 'f', 1); };
    QString suffix;
    switch (code) {
    case kCode0A:
    case kCode0B:
    case kCode2A:
    case kCode2B: {
        pairShares.insert(code, share);
        // code & ~1 is the A and code | 1 the B version of the pair; once both have a share, the
        // title shows their sum.
        const double shareA = pairShares.value(code & ~1);
        const double shareB = pairShares.value(code | 1);
        if (shareA != 0 && shareB != 0)
            suffix = QStringLiteral(" (A %1/min + B %2/min = ~%3%)")
                         .arg(perMinute(shareA))
                         .arg(perMinute(shareB))
                         .arg(percent(shareA + shareB));
        else
            suffix = QStringLiteral(" (%1/min ~%2%)").arg(perMinute(share)).arg(percent(share));
        break;
    }
    case kCode1A:
    case kCode4A:
        suffix = QStringLiteral(" (%1/min)").arg(perMinute(share));
        break;
    default:
        suffix = QStringLiteral(" (%1/min ~%2%)").arg(perMinute(share)).arg(percent(share));
        break;
    }
    emit rateShown(code, suffix);
}

void TabRDSMonitor::resetTitles()
{
    emit ratesCleared();
}

void TabRDSMonitor::restartStat()
{
    // Unshown lines of the old run are dropped, not flushed; setLog then writes a fresh heading
    // before the decoder forgets the channel.
    pendingLines.clear();
    const int channel = ui->stat->currentIndex();
    ui->pLog->clear();
    resetTitles();
    setLog(channel);
    decoder->reset(channel);
}

void TabRDSMonitor::setLog(int channel)
{
    // The shown channel's last groups come before the heading of the next.
    showPending();
    resetTitles();
    // Index 0 is the placeholder: it gets no heading, and restart stays disabled.
    if (channel > 0)
        ui->pLog->appendPlainText(tr("# Kanal %1").arg(channel));
    ui->Brestart->setEnabled(channel > 0);
    for (QLabel* label : {ui->lPI, ui->lDB, ui->lPS, ui->lLPS, ui->lAF, ui->lPTY, ui->lPTYN})
        label->clear();
    ui->cbTP->setChecked(false);
    ui->cbTA->setChecked(false);
    ui->BRT->setText(kRtName);
    ui->BRTp->setText(kRtPlusName);
    ui->BeRT->setText(kErtName);
    ui->tRT->clear();
    monitor.restart();

    if (!store)
        return;
    const int id = store->channel(channel).idrds;
    const RDSSource source = store->rdsSource(id);
    qCDebug(lcRds, "log: %d %d %s", channel, id, qPrintable(source.name));
    // The codec named by the source is taken only when none is remembered yet, so one found from a
    // byte order mark keeps priority.
    if (!decoderCodec)
        decoderCodec = QTextCodec::codecForName(source.enc);
    const int coding = ui->cbDecode->findText(QString::fromUtf8(source.crt));
    // A coding name missing from the combo selects entry 0.
    ui->cbDecode->setCurrentIndex(std::max(0, coding));
}

void TabRDSMonitor::setDec()
{
    showPending();
    const quint8 wanted = ui->BRT->isChecked()    ? kViewRt
                          : ui->BeRT->isChecked() ? kViewErt
                                                  : kViewRtPlus;
    // A second click on RT or eRT asks for the bytes in hexadecimal.
    if (wanted != kViewRtPlus && viewMode == wanted) {
        viewMode |= kViewHex;
    } else {
        viewMode = wanted;
        ui->tRT->clear();
    }
    if (viewMode & kViewRt) {
        ui->tRT->setHtml(decodeText(monitor.rt, -1, -1, monitor.rtLength, kModeChosen));
        ui->tRT->setToolTip(QStringLiteral("normal RadioText"));
    } else if (viewMode & kViewErt) {
        ui->tRT->setHtml(
            decodeText(monitor.ert, -1, -1, monitor.ertLength, quint8(monitor.ertMessage & 1)));
        ui->tRT->setToolTip(QStringLiteral("enhanced RadioText ") +
                            (decoderCodec ? QString::fromLatin1(decoderCodec->name()) : QString()));
    } else {
        ui->tRT->setHtml(textHtml());
        ui->tRT->setToolTip(QStringLiteral("RadioText+ Tags"));
    }
}

void TabRDSMonitor::saveLog()
{
    const QString name = ModalQuestions::saveFileName(this, tr("RDS-Log speichern..."), QString(),
                                                      tr("RDS-Log (*.txt);;Alle Dateien (*)"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Flushed first, so the file holds the lines still waiting for the queued update.
    showPending();
    file.write(ui->pLog->toPlainText().toUtf8());
}

// Modes: 1 UTF-8; 2 GB18030, or 3 when that codec is unavailable; 3 the RDS character set byte by
// byte; 4 whatever the combo picks, entry 0 meaning 3; any other value goes to decodeUnflagged.
// from and to are byte offsets of the highlight, -1 for none.
QString TabRDSMonitor::decodeText(const QByteArray& bytes, int from, int to, int length,
                                  quint8 mode)
{
    static QTextCodec* const gb18030 = QTextCodec::codecForName("GB18030");
    // In the hex view each byte is two digits, so the highlight bounds double.
    if (viewMode & 8)
        return markedHtml(QString::fromLatin1(bytes.toHex()), 2 * from, 2 * to);
    // A length below the buffer size cuts off the old tail, e.g. rtLength 32 of a 64-byte buffer.
    const QByteArray data = length < bytes.size() ? bytes.left(std::max(0, length)) : bytes;
    if (mode == 4)
        mode = ui->cbDecode->currentIndex() == 0 ? 3 : quint8(ui->cbDecode->currentIndex());
    if (mode == 2 && !gb18030)
        mode = 3;
    QString text;
    if (mode == 1 || mode == 2) {
        QTextCodec* codec = mode == 1 ? QTextCodec::codecForName("UTF-8") : gb18030;
        text = codec->toUnicode(data);
        // Multi-byte codecs shift the byte offsets into character offsets of the decoded text.
        from = charactersBefore(codec, data, from);
        to = charactersBefore(codec, data, to);
    } else if (mode == 3) {
        for (char byte : data)
            text.append(RdsCharset::shownChar(quint8(byte)));
    } else {
        text = decodeUnflagged(data, from, to, gb18030);
    }
    return markedHtml(text, from, to);
}

// eRT without the UTF-8 flag: a byte order mark names the codec and is
// remembered for the texts that follow without one; UCS-2 otherwise.
QString TabRDSMonitor::decodeUnflagged(const QByteArray& data, int& from, int& to,
                                       QTextCodec* gb18030)
{
    // Data starting with this marker is decoded as GB18030, and that codec becomes the remembered
    // one.
    if (gb18030 && data.startsWith(QByteArray::fromHex("84319533"))) {
        setDecoderTip(gb18030);
        return gb18030->toUnicode(data);
    }
    // A Unicode byte order mark gives a codec, which is remembered; without one the last
    // remembered codec is used, and without any the data is read as UTF-16LE with the offsets left
    // as they are.
    QTextCodec* codec = QTextCodec::codecForUtfText(data, nullptr);
    if (codec)
        setDecoderTip(codec);
    else
        codec = decoderCodec;
    if (!codec)
        return utf16le(data);
    from = charactersBefore(codec, data, from);
    to = charactersBefore(codec, data, to);
    return codec->toUnicode(data);
}

QString TabRDSMonitor::markedHtml(const QString& text, int from, int to)
{
    // The highlight is halfway between the window colour and yellow, e.g. a white window gives
    // (255,255,127), so it reads in light and dark schemes alike.
    const QColor window = palette().color(QPalette::Window);
    const QColor yellow(Qt::yellow);
    const QString style = QStringLiteral("background-color: rgb(%1,%2,%3);")
                              .arg((window.red() + yellow.red()) / 2)
                              .arg((window.green() + yellow.green()) / 2)
                              .arg((window.blue() + yellow.blue()) / 2);
    // Received bytes may hold anything: no '<' of theirs may open a tag.
    auto plain = [](QString piece) {
        return piece.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    };
    QString html;
    // No span is drawn when from >= to or from lies past the text, as with -1 and -1; the end is
    // clamped to the text.
    if (from < to && from < text.size()) {
        const int start = std::max(0, from);
        const int end = std::min(int(text.size()), to);
        html = plain(text.left(start)) + QStringLiteral("<span style=\"") + style +
               QStringLiteral("\">") + plain(text.mid(start, end - start)) +
               QStringLiteral("</span>") + plain(text.mid(end));
    } else {
        html = plain(text);
    }
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // Double spaces become "&nbsp; " so runs of spaces survive in HTML.
    html.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    return html;
}

void TabRDSMonitor::setDecoderTip(QTextCodec* codec)
{
    // A null codec or the one already remembered leaves the tooltip as it is.
    if (!codec || codec == decoderCodec)
        return;
    decoderCodec = codec;
    qCDebug(lcRds, "dec: %s", codec->name().constData());
    ui->tRT->setToolTip(QString::fromLatin1(codec->name()));
}
