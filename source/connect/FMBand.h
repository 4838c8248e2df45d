#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class FMBandUI;
}

// Chooses the FM band the boards generate and their internal attenuator.
// The caller reads band() and attenuation() only after the dialog was
// accepted, and takes only what the operator changed: a field he did not
// touch follows changes made elsewhere while the dialog is open, one he
// changed stays his until the dialog closes.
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
    // the one last given (at the start or by follow()).
    bool bandChanged() const;
    bool attenuationChanged() const;
    // Band and attenuation changed elsewhere: shown in the fields the
    // operator has not changed.
    void follow(int band, int attenuation);

private:
    void showBand(int band);
    void showAttenuation(int attenuation);

    std::unique_ptr<Ui::FMBandUI> ui;
    // The values last given.
    int givenBand = 0;
    int givenAttenuation = 0;
    // Whether the operator changed the field since the dialog opened.
    bool bandPicked = false;
    bool attenuationPicked = false;
    // Set while the dialog shows a given value: that change is not his.
    bool showing = false;
};
