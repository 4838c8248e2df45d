#include "rds/TabRDSAF.h"

#include "board/RdsEncoder.h"
#include "rds/AFTable.h"
#include "rds/AFTableAuto.h"
#include "rds/AFTableSend.h"
#include "rds/AFValid.h"
#include "rds/RdsFields.h"
#include "rds/RdsLogging.h"
#include "settings/ChannelConfig.h"
#include "settings/FMSettings.h"
#include "settings/RDSSource.h"
#include "ui_TabRDSAF.h"

#include <QDebug>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// "Regional" is column 0 of the manual table and column 1 of the automatic one.
constexpr int kRegionalColumn = 0;
constexpr int kFrequencyColumn = 1;
constexpr int kAutoRegionalColumn = 1;
constexpr quint8 kMethodB = 8; // bit 3 of the AF switch bits
// Method A carries at most 25 frequencies in one list (IEC 62106, AF
// method A); beyond that only method B sends them all.
constexpr int kMethodALimit = 25;
constexpr int kHintAbove = 10;      // pixels between the hint and the A button
constexpr int kLastChannel = 96;    // four boards of 24 channels
constexpr int kVariantHintMs = 150; // lets the method switch settle before the hint

bool isHead(const AFEntry& entry)
{
    return entry.marker == AFEntry::kNegativeMarker;
}

bool bit(unsigned value, int number)
{
    return (value >> number) & 1U;
}

quint8 flag(bool on, int bitNumber)
{
    return quint8(on ? 1u << bitNumber : 0u);
}

} // namespace

TabRDSAF::TabRDSAF(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TabRDSAF>())
{
    ui->setupUi(this);
    ui->AFatab->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->AFsend->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    autoAFs = new AFTableAuto(this);
    ui->AFatab->setModel(autoAFs);
    sentAFs = new AFTableSend(this);
    ui->AFsend->setModel(sentAFs);

    connect(ui->BaddAF, &QPushButton::clicked, this, &TabRDSAF::addAF);
    connect(ui->BaddAF, &QPushButton::clicked, this, &TabRDSAF::changed);
    connect(ui->BaddList, &QPushButton::clicked, this, &TabRDSAF::addList);
    connect(ui->BdelAF, &QPushButton::clicked, this, &TabRDSAF::delAF);
    connect(ui->AFmtab, &QTableWidget::itemChanged, this, &TabRDSAF::freqChanged);
    connect(ui->AFmtab, &QTableWidget::doubleClicked, this, &TabRDSAF::regionalManu);
    connect(ui->AFatab, &QTableView::doubleClicked, this, &TabRDSAF::regionalAuto);
    connect(ui->AFatab, &QTableView::activated, this, [this] { updateAFs(); });
    connect(ui->AFatab, &QTableView::clicked, this, [this] { updateAFs(); });
    for (QAbstractButton* box :
         {static_cast<QAbstractButton*>(ui->AFauto), static_cast<QAbstractButton*>(ui->AFman),
          static_cast<QAbstractButton*>(ui->AFA), static_cast<QAbstractButton*>(ui->AFB)})
        connect(box, &QAbstractButton::clicked, this, &TabRDSAF::changed);
    connect(ui->AFused, &QGroupBox::clicked, this, &TabRDSAF::changed);
    connect(ui->AFbytes, &QCheckBox::clicked, this, &TabRDSAF::showBytes);
    connect(ui->AFauto, &QCheckBox::toggled, ui->AFatab, &QWidget::setEnabled);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ui->AFmtab, ui->BaddList, ui->BaddAF, ui->BdelAF})
        connect(ui->AFman, &QCheckBox::toggled, widget, &QWidget::setEnabled);

    variantHint = new QTimer(this);
    variantHint->setObjectName(QStringLiteral("variantHint"));
    variantHint->setSingleShot(true);
    variantHint->setInterval(kVariantHintMs);
    connect(variantHint, &QTimer::timeout, this, &TabRDSAF::useVariant);
}

TabRDSAF::~TabRDSAF()
{
    loading = true;
    RdsFields::detachChildren(this);
}

void TabRDSAF::setStore(QSharedPointer<FMSettings> settings)
{
    store = std::move(settings);
}

void TabRDSAF::setSourceEnabled(bool on)
{
    ui->AFused->setEnabled(on);
}

void TabRDSAF::changed()
{
    emit edited(sender());
}

void TabRDSAF::load(const RDSSource& source)
{
    const bool wasLoading = std::exchange(loading, true);
    RDSSource afSource = source;
    showAFTables(afSource);
    ui->AFauto->setChecked(bit(source.afu, 1));
    ui->AFman->setChecked(bit(source.afu, 2));
    ui->AFB->setChecked(bit(source.afu, 3));
    ui->AFA->setChecked(!bit(source.afu, 3));
    // First the opposite state, so its toggle handling always runs.
    ui->AFused->setChecked(!bit(source.afu, 0));
    ui->AFused->setChecked(bit(source.afu, 0));
    loadManualAFs(source);
    loading = wasLoading;
}

void TabRDSAF::read(RDSSource& source) const
{
    source.afu = flag(ui->AFused->isChecked(), 0) | flag(ui->AFauto->isChecked(), 1) |
                 flag(ui->AFman->isChecked(), 2) | flag(ui->AFB->isChecked(), 3);
}

// The send table previews the lists as the first channel on the source
// sends them; a channel's lists start with its own frequency.
int TabRDSAF::firstCarrierFrequency() const
{
    // The page asks on every reload of the source: a channel's source alone
    // tells whether its record is needed, where the whole record of every
    // channel would be thousands of look-ups in the store.
    for (int channel = 1; store && channel <= kLastChannel; ++channel) {
        ChannelConfig config;
        const QVariant idrds = store->value(QStringLiteral("channel.%1.idrds").arg(channel));
        FMSettings::takeChannelField(channel, u"idrds", idrds, config);
        if (config.idrds != sourceId)
            continue;
        config = store->channel(channel);
        if (config.used)
            return int(std::lround(config.freq * 10.0));
    }
    return 0;
}

int TabRDSAF::showAFTables(RDSSource& source)
{
    const int row = ui->AFatab->currentIndex().row();
    const int tuned =
        row >= 0 && row < source.af.size() ? source.af.at(row).freq : firstCarrierFrequency();
    const int count = RdsEncoder::buildAfTables(source, tuned);
    autoAFs->refresh(source.af);
    sentAFs->refresh(source.codes, source.afu & kMethodB);
    return count;
}
void TabRDSAF::loadManualAFs(const RDSSource& source)
{
    // Rows still waiting for their frequency are no part of the store. A
    // reload of the same source keeps them, so that a write elsewhere (the
    // same click also saves the other settings) does not take away the row
    // the user has just added; the current one gets its editor back.
    AFTable* table = ui->AFmtab;
    QList<AFEntry> waiting;
    int edited = -1;
    for (int row = 0; manualAFsOf == sourceId && row < table->rowCount(); ++row) {
        const AFEntry entry = table->entry(row);
        if (AFTable::isListed(entry))
            continue;
        if (row == table->currentRow())
            edited = int(waiting.size());
        waiting.append(entry);
    }
    manualAFsOf = sourceId;

    table->setRowCount(0);
    for (const AFEntry& entry : source.afs)
        table->append(entry);
    for (int i = 0; i < waiting.size(); ++i) {
        if (i == edited) {
            table->append(waiting.at(i));
        } else {
            table->insertRow(table->rowCount());
            table->fill(table->rowCount() - 1, waiting.at(i));
        }
    }
}

QList<AFEntry> TabRDSAF::storeManualAFs(const QSet<QTableWidgetItem*>& excluded)
{
    QList<AFEntry> list;
    AFTable* table = ui->AFmtab;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (excluded.contains(table->item(row, kFrequencyColumn)))
            continue;
        const AFEntry entry = table->entry(row);
        if (AFTable::isListed(entry))
            list.append(entry);
    }
    if (store)
        store->setAFs(sourceId, list);
    return list;
}

void TabRDSAF::addList()
{
    AFEntry head;
    head.marker = AFEntry::kNegativeMarker;
    appendEmptyRow(head);
}

void TabRDSAF::addAF()
{
    appendEmptyRow(AFEntry());
}

void TabRDSAF::appendEmptyRow(const AFEntry& entry)
{
    // The new row holds no frequency yet: its items are no edit to store,
    // which would also reload the table and close the editor just opened.
    const bool wasLoading = std::exchange(loading, true);
    ui->AFmtab->append(entry);
    loading = wasLoading;
}

void TabRDSAF::delAF()
{
    AFTable* table = ui->AFmtab;
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    if (!store || selected.isEmpty())
        return;
    qCDebug(lcRds, "rds: delAF %d", int(selected.size()));
    const int row = table->currentRow();
    const int column = table->currentColumn();
    const QList<AFEntry> kept =
        storeManualAFs(QSet<QTableWidgetItem*>(selected.cbegin(), selected.cend()));
    loading = true;
    table->setRowCount(0);
    for (const AFEntry& entry : kept)
        table->append(entry);
    loading = false;
    if (row >= 0 && row < table->rowCount())
        table->setCurrentCell(row, column);
}

void TabRDSAF::freqChanged(QTableWidgetItem* item)
{
    if (loading || !item || item->column() != kFrequencyColumn)
        return;
    const QString text = item->text().trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1String("Hz"))) {
        // The unit follows the size of the number, whatever its sign: a
        // list head on LF/MF is in kHz too.
        const double value = AFValid::toNumber(text.section(QLatin1Char(' '), 0, 0));
        item->setText(text +
                      (std::abs(value) > 108.0 ? QStringLiteral(" kHz") : QStringLiteral(" MHz")));
        return; // the change of the text comes back here and stores
    }
    storeManualAFs({});
}

void TabRDSAF::regionalManu(const QModelIndex& index)
{
    if (!store || index.column() != kRegionalColumn)
        return;
    const AFEntry entry = ui->AFmtab->entry(index.row());
    if (entry.freq != 0 && !isHead(entry))
        store->setAFr(sourceId, uint(entry.freq));
}

void TabRDSAF::regionalAuto(const QModelIndex& index)
{
    if (!store || index.column() != kAutoRegionalColumn)
        return;
    const AFEntry entry = autoAFs->entryAt(index.row());
    if (entry.freq != 0)
        store->setAFr(sourceId, uint(entry.freq));
}

void TabRDSAF::updateAFs(bool hint)
{
    if (!store)
        return;
    RDSSource source = store->rdsSource(sourceId);
    for (AFEntry& entry : source.af)
        entry.regional = source.afr.contains(entry.freq) ? 1 : 0;
    const int count = showAFTables(source);

    // The listed rows are the stored list in order; a row
    // still waiting for its frequency keeps its place and its editor.
    // Rendering is not an edit, so nothing is written back meanwhile.
    AFTable* table = ui->AFmtab;
    const bool wasLoading = std::exchange(loading, true);
    int next = 0;
    for (int row = 0; row < table->rowCount() && next < source.afs.size(); ++row) {
        if (AFTable::isListed(table->entry(row)))
            table->fill(row, source.afs.at(next++));
    }
    loading = wasLoading;

    if (hint && count > kMethodALimit && !(source.afu & kMethodB))
        variantHint->start();
}

void TabRDSAF::useVariant()
{
    const QPoint above = ui->AFA->pos() - QPoint(0, kHintAbove);
    QToolTip::showText(mapToGlobal(above),
                       tr("bei >25 Frequenzen sollte Verfahren B eingesetzt werden"));
}

void TabRDSAF::showBytes(bool bytes)
{
    sentAFs->setBytes(bytes);
}
