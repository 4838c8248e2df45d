#include "channels/FMConfig.h"

#include "settings/AirLimits.h"
#include "settings/FMSettings.h"
#include "settings/ParameterSchema.h"
#include "settings/SetHandler.h"

#include "ui_ConfigFM.h"

#include <QButtonGroup>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>

namespace {
// The rates the board runs, as the store takes them.
constexpr int kRate32 = AirLimits::kSampleRates[0];
constexpr int kRate44 = AirLimits::kSampleRates[1];
constexpr int kRate48 = AirLimits::kSampleRates[2];
constexpr int kDevi50 = 50;
constexpr int kDevi75 = 75;
const QString kBadField = QStringLiteral("QSpinBox { border: 2px solid #c03030; }");

QButtonGroup* group(QWidget* owner, std::initializer_list<QAbstractButton*> buttons)
{
    auto* exclusive = new QButtonGroup(owner);
    for (QAbstractButton* button : buttons)
        exclusive->addButton(button);
    return exclusive;
}
} // namespace

FMConfig::FMConfig(int number, QSharedPointer<FMSettings> settings, QWidget* parent)
    : QDialog(parent, Qt::WindowCloseButtonHint), ui(std::make_unique<Ui::ConfigFM>()),
      store(std::move(settings)), channel(number)
{
    ui->setupUi(this);
    setWindowTitle(tr("Kanal %1 Editor").arg(channel));
    QButtonGroup* emphasis = group(this, {ui->preno, ui->pre50, ui->pre75});
    QButtonGroup* deviation = group(this, {ui->kHz50, ui->kHz75, ui->kHz});
    QButtonGroup* channels = group(this, {ui->mono, ui->stereo});
    QButtonGroup* rates = group(this, {ui->r32, ui->r44, ui->r48});
    // The deviation the store takes, no other.
    const KeyInfo devi = ParameterSchema::info(QStringLiteral("channel.devi"));
    if (devi.hasRange())
        ui->free->setRange(int(devi.min), int(devi.max));
    showRecord(store ? store->channel(channel) : ChannelConfig());
    // From here a field becomes the operator's with his first change of it.
    const auto takes = [this](Field field) { return [this, field] { takeField(field); }; };
    const auto toggled = &QButtonGroup::buttonToggled;
    connect(emphasis, toggled, this, takes(kEmph));
    connect(deviation, toggled, this, takes(kDevi));
    connect(ui->free, &QSpinBox::valueChanged, this, takes(kDevi));
    connect(channels, toggled, this, takes(kMono));
    connect(rates, toggled, this, takes(kRate));
    connect(ui->rAuto, &QCheckBox::toggled, this, takes(kAutoRate));
    ui->setVon->setValue(channel);
    ui->setBis->setValue(channel);
    ui->rateNote->setVisible(ui->rAuto->isChecked());
    connect(ui->rAuto, &QCheckBox::toggled, this, &FMConfig::showRateNote);
    for (QSpinBox* end : {ui->setVon, ui->setBis})
        connect(end, &QSpinBox::valueChanged, this, &FMConfig::clearRangeMark);
    if (store) {
        installEventFilter(new SetHandler(this));
        store->subscribe(QStringLiteral("channel.%1").arg(channel), this);
    }
}

FMConfig::~FMConfig()
{
    if (store)
        store->unsubscribeAll(this);
}

void FMConfig::notify(SetValue* /*event*/)
{
    follow();
}

// The changes the dialog makes itself to show a record are not his.
void FMConfig::takeField(Field field)
{
    if (!showing)
        operatorFields |= field;
}

bool FMConfig::isOperators(Field field) const
{
    return (operatorFields & field) != 0;
}

// The store's record, with the operator's changes on top of it. A remote
// value equal to his pick leaves the field his: the next remote value must
// not take it from him.
void FMConfig::follow()
{
    if (!store)
        return;
    const ChannelConfig edited = readControls();
    ChannelConfig merged = store->channel(channel);
    if (isOperators(kEmph))
        merged.emph = edited.emph;
    if (isOperators(kDevi))
        merged.devi = edited.devi;
    if (isOperators(kMono))
        merged.mono = edited.mono;
    if (isOperators(kRate))
        merged.rate = edited.rate;
    if (isOperators(kAutoRate))
        merged.autoRate = edited.autoRate;
    showRecord(merged);
}

void FMConfig::showRateNote(bool shown)
{
    ui->rateNote->setVisible(shown);
    fitHeight();
}

// The note wraps to as many lines as the dialog's width leaves it: the
// dialog takes the height those lines need at its width, growing when the
// note appears in an open dialog and shrinking when it goes.
void FMConfig::fitHeight()
{
    // The group around the note keeps the size it had until it is told
    // that its content changed; the dialog's layout asks it afterwards.
    ui->rateNote->parentWidget()->updateGeometry();
    QLayout* frame = layout();
    frame->activate();
    const int needed = frame->hasHeightForWidth() ? frame->totalHeightForWidth(width())
                                                  : frame->totalSizeHint().height();
    resize(width(), std::max(needed, frame->totalMinimumSize().height()));
}

void FMConfig::showRecord(const ChannelConfig& record)
{
    const QScopedValueRollback<bool> shown(showing, true);
    QRadioButton* emphasis[] = {ui->preno, ui->pre50, ui->pre75};
    emphasis[std::clamp(record.emph, 0, 2)]->setChecked(true);
    if (record.devi == kDevi50)
        ui->kHz50->setChecked(true);
    else if (record.devi == kDevi75)
        ui->kHz75->setChecked(true);
    else
        ui->kHz->setChecked(true);
    ui->free->setValue(record.devi);
    (record.mono ? ui->mono : ui->stereo)->setChecked(true);
    if (record.rate == kRate32)
        ui->r32->setChecked(true);
    else if (record.rate == kRate48)
        ui->r48->setChecked(true);
    else
        ui->r44->setChecked(true);
    ui->rAuto->setChecked(record.autoRate);
}

ChannelConfig FMConfig::readControls() const
{
    ChannelConfig record;
    record.channel = channel;
    record.emph = ui->preno->isChecked() ? 0 : ui->pre50->isChecked() ? 1 : 2;
    record.devi = ui->kHz50->isChecked()   ? kDevi50
                  : ui->kHz75->isChecked() ? kDevi75
                                           : ui->free->value();
    record.mono = ui->mono->isChecked();
    record.rate = ui->r32->isChecked() ? kRate32 : ui->r48->isChecked() ? kRate48 : kRate44;
    record.autoRate = ui->rAuto->isChecked();
    return record;
}

// False for a range that ends before it starts.
bool FMConfig::copyRange(int& first, int& last) const
{
    first = ui->setAll->isChecked() ? 1 : ui->setVon->value();
    last = ui->setAll->isChecked() ? FMSettings::kChannelCount : ui->setBis->value();
    return first <= last;
}

// The end of the range is framed red and says what is wrong, there and at
// once: a dialog that only stays open looks as if OK did not work.
void FMConfig::markRange(int first, int last)
{
    const QString reason =
        tr("Der Bereich endet vor seinem Anfang (%1 bis %2): bitte das Ende auf %1 oder höher "
           "setzen.")
            .arg(first)
            .arg(last);
    ui->setBis->setStyleSheet(kBadField);
    ui->setBis->setToolTip(reason);
    ui->setBis->setFocus();
    QToolTip::showText(ui->setBis->mapToGlobal(QPoint(0, ui->setBis->height())), reason,
                       ui->setBis);
}

void FMConfig::clearRangeMark()
{
    ui->setBis->setStyleSheet(QString());
    ui->setBis->setToolTip(QString());
}

// A range that ends before it starts keeps the dialog open with the edits,
// so the user can mend the end instead of losing everything typed.
void FMConfig::accept()
{
    // What reached the store since the last notification shows first.
    follow();
    const ChannelConfig edited = readControls();
    int first = channel;
    int last = channel;
    if (ui->copyTo->isChecked() && !copyRange(first, last)) {
        markRange(first, last);
        return;
    }
    // The range takes the record as shown; the channel itself only what the
    // operator changed, the rest is the store's already.
    for (int number = first; store && number <= last; ++number) {
        if (number == channel)
            writeChanged(edited);
        else
            store->setChannelConfig(number, edited);
    }
    QDialog::accept();
}

// A field of the operator's that the store holds already is not written
// again; a rate the buttons cannot show (22050) is his only once he picked one.
void FMConfig::writeChanged(const ChannelConfig& edited)
{
    const QString prefix = QStringLiteral("channel.%1.").arg(channel);
    const ChannelConfig stored = store->channel(channel);
    const auto write = [&](Field field, const char* name, int value, int before) {
        if (isOperators(field) && value != before)
            store->setValue(prefix + QLatin1String(name), value);
    };
    write(kMono, "mono", int(edited.mono), int(stored.mono));
    write(kDevi, "devi", edited.devi, stored.devi);
    write(kEmph, "emph", edited.emph, stored.emph);
    write(kRate, "rate", edited.rate, stored.rate);
    write(kAutoRate, "auto", int(edited.autoRate), int(stored.autoRate));
}
