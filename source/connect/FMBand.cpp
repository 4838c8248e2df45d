#include "connect/FMBand.h"

#include "ui_FMBandUI.h"

#include "gui/WheelGuard.h"
#include "settings/ParameterSchema.h"

#include <QRadioButton>

FMBand::FMBand(QWidget* parent, int band, int attenuation)
    : QDialog(parent, Qt::WindowCloseButtonHint), ui(std::make_unique<Ui::FMBandUI>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FMBand"));
    connect(ui->dialogButtonBox, &QDialogButtonBox::accepted, this, &FMBand::accept);
    connect(ui->dialogButtonBox, &QDialogButtonBox::rejected, this, &FMBand::reject);
    // The attenuation the store takes, no other.
    const KeyInfo attn = ParameterSchema::info(QStringLiteral("board.attn"));
    if (attn.hasRange())
        ui->att->setRange(int(attn.min), int(attn.max));
    ui->att->setValue(attenuation);
    shownAttenuation = ui->att->value();
    showBand(band);
    QRadioButton* const buttons[] = {ui->bandEU, ui->bandJP, ui->bandBR};
    const bool known = band >= 0 && band < int(std::size(buttons));
    (known ? buttons[band] : ui->bandEU)->setFocus();
    // The attenuation goes on air: a wheel turned over it unasked must not
    // change it.
    WheelGuard::guard(this);
}

FMBand::~FMBand() = default;

void FMBand::showBand(int band)
{
    QRadioButton* const buttons[] = {ui->bandEU, ui->bandJP, ui->bandBR};
    if (band >= 0 && band < int(std::size(buttons)))
        buttons[band]->setChecked(true);
    shownBand = this->band();
}

void FMBand::follow(int band, int attenuation)
{
    if (!bandChanged())
        showBand(band);
    if (!attenuationChanged()) {
        ui->att->setValue(attenuation);
        shownAttenuation = ui->att->value();
    }
}

bool FMBand::bandChanged() const
{
    return band() != shownBand;
}

bool FMBand::attenuationChanged() const
{
    return attenuation() != shownAttenuation;
}

int FMBand::band() const
{
    if (ui->bandBR->isChecked())
        return 2;
    if (ui->bandJP->isChecked())
        return 1;
    return 0;
}

int FMBand::attenuation() const
{
    return ui->att->value();
}
