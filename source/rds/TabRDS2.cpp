/*
 * The RDS page's RDS2 tab: a form of stream switches written to and read from a source's mode
 * bits, an ODA table whose edits go straight to the settings store, and 32 group buttons that pick
 * one entry of a copied group-rate table. Picking a button fills the "on" box and four stream rate
 * fields, each a magnitude plus a filler box for the sign. Editing them emits groupEdited with the
 * rebuilt entry and leaves the copy unchanged, so the new values only show once the page hands a
 * table back through showRates or loadRates. The loading flag stops saveODA from writing while the
 * table is refilled.
 */
#include "rds/TabRDS2.h"

#include "gui/RefusalMark.h"
#include "gui/SchemaLimits.h"
#include "gui/SelectedRows.h"
#include "gui/StatusColours.h"
#include "rds/ODAEdit.h"
#include "rds/ODAModel.h"
#include "rds/RdsFields.h"
#include "rds/TabRDS.h"
#include "settings/FMSettings.h"
#include "settings/RDSSource.h"
#include "ui_TabRDS2.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSignalBlocker>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// Stream 0 plus the three RDS2 streams.
constexpr int kStreams = 4;
constexpr int kLighterPercent = 120; // a rate label's tint, 20 % lighter

bool bit(unsigned value, int number)
{
    // For example, bit(0b0110, 2) is true and bit(0b0110, 0) is false.
    return (value >> number) & 1U;
}

quint8 flag(bool on, int bitNumber)
{
    return quint8(on ? 1u << bitNumber : 0u);
}

// A filler is stored as a negative rate, so 5 with the filler box set becomes -5.
qint32 signedRate(int rate, bool fill)
{
    return fill ? -rate : rate;
}

int magnitude(qint32 rate)
{
    // The value is widened to 64 bits so qAbs of the lowest qint32 cannot overflow; its magnitude,
    // 2147483648, is then clamped to 2147483647 to fit the spin box.
    return int(std::min<qint64>(qAbs(qint64(rate)), std::numeric_limits<int>::max()));
}

// With firstStream 1, stream 0 is skipped, so only the extra streams count.
bool anyRate(const GroupRate& entry, int firstStream)
{
    return std::any_of(entry.rate.cbegin() + firstStream, entry.rate.cend(),
                       [](qint32 rate) { return rate != 0; });
}

} // namespace

TabRDS2::TabRDS2(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TabRDS2>())
{
    ui->setupUi(this);
    // The application's palette, not the buttons' own, is the plain colour that updateColor blends
    // from.
    groupButtonPalette = QApplication::palette();
    odaModel = new ODAModel(this);
    ui->ODA->setModel(odaModel);
    ui->ODA->setItemDelegate(new ODAEdit(this));
    ui->ODA->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The rate fields hold the magnitude of the entry's rate on each stream,
    // its sign being the filler box beside them.
    constexpr int kRateField = 1; // "on", then the rates of streams 0 to 3
    for (QSpinBox* rate : std::initializer_list<QSpinBox*>{ui->g0, ui->g1, ui->g2, ui->g3})
        SchemaLimits::applyMagnitude(rate, QStringLiteral("rds.gmin."), kRateField);

    connect(ui->BaddODA, &QPushButton::clicked, this, &TabRDS2::addODA);
    connect(ui->BdelODA, &QPushButton::clicked, this, &TabRDS2::delODA);
    connect(odaModel, &ODAModel::saveODA, this, &TabRDS2::saveODA);
    // Stream switches only report the edit; read later rebuilds the mode from all of them.
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{ui->cbRun1, ui->cbRun2, ui->cbRun3,
                                                            ui->cbDup1, ui->cbDup2, ui->cbDup3})
        connect(box, &QCheckBox::clicked, this, &TabRDS2::changed);
    // selectGroup blocks these while it fills the boxes. The filler and "on" boxes listen to
    // clicked, which setChecked does not emit, so they need no blocking.
    for (QSpinBox* box : std::initializer_list<QSpinBox*>{ui->g0, ui->g1, ui->g2, ui->g3})
        connect(box, &QSpinBox::valueChanged, this, &TabRDS2::rds2Changed);
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{ui->on, ui->f0, ui->f1, ui->f2, ui->f3})
        connect(box, &QCheckBox::clicked, this, &TabRDS2::rds2Changed);

    groupButtons = new QButtonGroup(this);
    // Non-exclusive, so the buttons act as triggers that carry an id and stay independent of each
    // other.
    groupButtons->setExclusive(false);
    const QList<QToolButton*> a = {ui->A0,  ui->A1,  ui->A2,  ui->A3, ui->A4,  ui->A5,
                                   ui->A6,  ui->A7,  ui->A8,  ui->A9, ui->A10, ui->A11,
                                   ui->A12, ui->A13, ui->A14, ui->A15};
    const QList<QToolButton*> b = {ui->B0,  ui->B1,  ui->B2,  ui->B3, ui->B4,  ui->B5,
                                   ui->B6,  ui->B7,  ui->B8,  ui->B9, ui->B10, ui->B11,
                                   ui->B12, ui->B13, ui->B14, ui->B15};
    for (int type = 0; type < a.size(); ++type) {
        groupButtons->addButton(a.at(type), type);
        // A buttons get ids 0 to 15 and B buttons 16 to 31, so B3 is id 19.
        groupButtons->addButton(b.at(type), int(a.size()) + type);
    }
    connect(groupButtons, &QButtonGroup::idClicked, this, &TabRDS2::selectGroup);
}

TabRDS2::~TabRDS2()
{
    // The flag is set first, so any saveODA reached while the children are detached returns early.
    loading = true;
    RdsFields::detachChildren(this);
}

void TabRDS2::setStore(QSharedPointer<FMSettings> settings)
{
    store = std::move(settings);
}

void TabRDS2::changed()
{
    emit edited(sender());
}

void TabRDS2::load(const RDSSource& source)
{
    // std::exchange restores the caller's flag at the end, so a nested load does not clear it
    // early.
    const bool wasLoading = std::exchange(loading, true);
    // The RDS2 streams, bit 0 is always set.
    const std::pair<QCheckBox*, int> streams[] = {{ui->cbRun1, 1}, {ui->cbRun2, 2},
                                                  {ui->cbRun3, 3}, {ui->cbDup1, 4},
                                                  {ui->cbDup2, 5}, {ui->cbDup3, 6}};
    for (const auto& [box, number] : streams)
        box->setChecked(bit(source.mode, number));
    odaModel->reload(source.oda);
    loading = wasLoading;
}

void TabRDS2::read(RDSSource& source) const
{
    // Bit 0 is always set. With only cbRun2 checked, the mode is 1 | 4 = 5.
    source.mode = 1 | flag(ui->cbRun1->isChecked(), 1) | flag(ui->cbRun2->isChecked(), 2) |
                  flag(ui->cbRun3->isChecked(), 3) | flag(ui->cbDup1->isChecked(), 4) |
                  flag(ui->cbDup2->isChecked(), 5) | flag(ui->cbDup3->isChecked(), 6);
}

void TabRDS2::showRates(const Rates& table)
{
    // The rate fields keep what the user typed; only the buttons are recoloured.
    rates = table;
    updateColor();
}

void TabRDS2::loadRates(const Rates& table)
{
    rates = table;
    // While selectedGroup is still -1, the range check in selectGroup leaves the fields as they
    // are.
    selectGroup(selectedGroup);
    updateColor();
}

void TabRDS2::addODA()
{
    // Without a store there is nothing to save to, so no row is added.
    if (!store)
        return;
    odaModel->addRow(ODAModel::newRow());
    saveODA();
}

void TabRDS2::delODA()
{
    const QList<int> rows = selectedRows(ui->ODA);
    if (rows.isEmpty())
        return;
    odaModel->removeRow(rows);
    saveODA();
}

void TabRDS2::saveODA()
{
    if (!store || loading)
        return;
    QString reason;
    int row = -1;
    if (store->setODA(sourceId, odaModel->rowList(), &reason, &row)) {
        RefusalMark::clear(ui->ODA);
        return;
    }
    // A refusal without a reason leaves the table as edited and puts up no mark.
    if (reason.isEmpty())
        return;
    // The table shows what is sent again, and says why the edit was not.
    odaModel->reload(store->rdsSource(sourceId).oda);
    RefusalMark::mark(ui->ODA, TabRDS::refusedRowText(row, reason));
}

void TabRDS2::selectGroup(int group)
{
    // Button ids beyond the table are ignored, and the previous selection stays.
    if (group < 0 || group >= GroupRate::kGroupCount)
        return;
    selectedGroup = group;
    const GroupRate& entry = rates.at(group);
    const std::array<QSpinBox*, kStreams> boxes = {ui->g0, ui->g1, ui->g2, ui->g3};
    const std::array<QCheckBox*, kStreams> fills = {ui->f0, ui->f1, ui->f2, ui->f3};
    const std::array<QLabel*, kStreams> labels = {ui->l0, ui->l1, ui->l2, ui->l3};
    ui->on->setEnabled(true);
    for (int stream = 0; stream < kStreams; ++stream) {
        boxes.at(stream)->setEnabled(true);
        fills.at(stream)->setEnabled(true);
        // Without the blocker, each setValue would emit groupEdited from fields that are only
        // partly filled.
        const QSignalBlocker blocker(boxes.at(stream));
        boxes.at(stream)->setValue(magnitude(entry.rate.at(stream)));
        fills.at(stream)->setChecked(entry.rate.at(stream) < 0);
    }
    ui->on->setChecked(entry.on != 0);

    // The extra streams that carry the group stand out beside stream 0.
    const QPalette plain = ui->l0->palette();
    // Blue is blended into l0's window colour, then each colour group is lightened by 20 %.
    QPalette tinted = blendedPalette(plain, QPalette::Window, Qt::blue);
    for (int colourGroup = 0; colourGroup < QPalette::NColorGroups; ++colourGroup) {
        const auto which = QPalette::ColorGroup(colourGroup);
        tinted.setColor(which, QPalette::Window,
                        tinted.color(which, QPalette::Window).lighter(kLighterPercent));
    }
    // Stream 0's label always keeps the plain palette.
    for (int stream = 1; stream < kStreams; ++stream)
        labels.at(stream)->setPalette(entry.rate.at(stream) != 0 ? tinted : plain);
}

void TabRDS2::rds2Changed()
{
    // Until a group is picked, edits to the rate fields are not reported.
    if (selectedGroup < 0 || selectedGroup >= GroupRate::kGroupCount)
        return;
    const std::array<const QSpinBox*, kStreams> boxes = {ui->g0, ui->g1, ui->g2, ui->g3};
    const std::array<const QCheckBox*, kStreams> fills = {ui->f0, ui->f1, ui->f2, ui->f3};
    GroupRate taken;
    taken.on = ui->on->isChecked() ? 1 : 0;
    for (int stream = 0; stream < kStreams; ++stream)
        taken.rate.at(stream) =
            signedRate(boxes.at(stream)->value(), fills.at(stream)->isChecked());
    emit groupEdited(selectedGroup, taken);
}

void TabRDS2::updateColor()
{
    const QPalette plain = groupButtonPalette;
    const QPalette withRates = blendedPalette(plain, QPalette::Button, Qt::yellow);
    const QPalette onStream0 = blendedPalette(plain, QPalette::Button, Qt::green);
    const QPalette onStreams = blendedPalette(plain, QPalette::Button, Qt::blue);
    for (QAbstractButton* button : groupButtons->buttons()) {
        const int id = groupButtons->id(button);
        if (id < 0 || id >= GroupRate::kGroupCount)
            continue;
        const GroupRate& entry = rates.at(id);
        // Blue means on with a rate on an extra stream; green means on with stream 0 only; yellow
        // means off but with some rate; otherwise the button is plain.
        if (entry.on)
            button->setPalette(anyRate(entry, 1) ? onStreams : onStream0);
        else
            button->setPalette(anyRate(entry, 0) ? withRates : plain);
    }
}
