/*
 * Keeps the band buttons and the attenuation spin box showing either the values handed in or the
 * operator's own choices. Values handed in go through showBand and showAttenuation, which raise
 * showing so that the change signals they cause are not counted as picks. A change made while
 * showing is false marks its field as picked for good. From then on follow() only updates the
 * given value that the pick is compared against.
 */
#include "connect/FMBand.h"

#include "ui_FMBandUI.h"

#include "gui/WheelGuard.h"
#include "settings/ParameterSchema.h"

#include <QRadioButton>
#include <QScopedValueRollback>

FMBand::FMBand(QWidget* parent, int band, int attenuation)
    : QDialog(parent, Qt::WindowCloseButtonHint), ui(std::make_unique<Ui::FMBandUI>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FMBand"));
    connect(ui->dialogButtonBox, &QDialogButtonBox::accepted, this, &FMBand::accept);
    connect(ui->dialogButtonBox, &QDialogButtonBox::rejected, this, &FMBand::reject);
    // The attenuation the store takes, no other.
    const KeyInfo attn = ParameterSchema::info(QStringLiteral("board.attn"));
    // Without a range in the schema, the spin box keeps the limits set in the form.
    if (attn.hasRange())
        ui->att->setRange(int(attn.min), int(attn.max));
    showAttenuation(attenuation);
    showBand(band);
    // The |= keeps a pick once made: a value shown later does not clear it.
    connect(ui->att, &QSpinBox::valueChanged, this, [this] { attenuationPicked |= !showing; });
    for (QRadioButton* button : {ui->bandEU, ui->bandJP, ui->bandBR})
        connect(button, &QRadioButton::toggled, this, [this] { bandPicked |= !showing; });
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
    // The rollback puts showing back to its previous value when the method returns.
    const QScopedValueRollback<bool> shown(showing, true);
    QRadioButton* const buttons[] = {ui->bandEU, ui->bandJP, ui->bandBR};
    // An out-of-range band leaves whichever button was checked as it was, but it is still recorded
    // as the given band.
    if (band >= 0 && band < int(std::size(buttons)))
        buttons[band]->setChecked(true);
    givenBand = band;
}

void FMBand::showAttenuation(int attenuation)
{
    const QScopedValueRollback<bool> shown(showing, true);
    ui->att->setValue(attenuation);
    givenAttenuation = attenuation;
}

// What the operator changed stays as he left it, also when a value given
// meanwhile equals it and the next one does not.
void FMBand::follow(int band, int attenuation)
{
    if (bandPicked)
        givenBand = band;
    else
        showBand(band);
    if (attenuationPicked)
        givenAttenuation = attenuation;
    else
        showAttenuation(attenuation);
}

bool FMBand::bandChanged() const
{
    // Example: given 1, the operator picks Brazil and then Japan again; the field is picked, but
    // band() 1 equals givenBand 1, so no change is reported.
    return bandPicked && band() != givenBand;
}

bool FMBand::attenuationChanged() const
{
    return attenuationPicked && attenuation() != givenAttenuation;
}

int FMBand::band() const
{
    // Checked from Brazil down; with no button checked the result is 0.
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
