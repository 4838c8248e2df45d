#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FMBandUI;
}

// Chooses the FM band the boards generate and their internal attenuator.
// The caller reads band() and attenuation() only after the dialog was
// accepted, and takes only what the operator changed: a field he did not
// touch follows changes made elsewhere while the dialog is open.
class FMBand : public QDialog
{
    Q_OBJECT
public:
    // Bands: 0 Europe, 1 Japan, 2 Brazil; any other number checks none.
    FMBand(QWidget* parent, int band, int attenuation);
    ~FMBand() override;

    // Europe also when no band is checked.
    int band() const;
    int attenuation() const;
    // Whether the operator chose another band, or another attenuation, than
    // the dialog was last shown.
    bool bandChanged() const;
    bool attenuationChanged() const;
    // Band and attenuation changed elsewhere: shown in the fields the
    // operator has not changed.
    void follow(int band, int attenuation);

private:
    void showBand(int band);

    std::unique_ptr<Ui::FMBandUI> ui;
    int shownBand = 0;
    int shownAttenuation = 0;
};
