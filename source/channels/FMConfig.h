#pragma once

#include "settings/ChannelConfig.h"
#include "settings/Observer.h"

#include <QDialog>
#include <QSharedPointer>

#include <memory>

class FMSettings;
namespace Ui {
class ConfigFM;
}

// The modal dialog of one channel's modulation: pre-emphasis, deviation,
// sample rate (optionally following the song) and stereo or mono, written
// to this channel or copied to a range of channels. OK writes to this
// channel only what the operator changed; a field he did not touch follows
// changes made elsewhere while the dialog is open, so a copy to a range
// takes the channel's values as they are. A field he changed stays his
// until the dialog closes, whatever values reach the store meanwhile.
class FMConfig : public QDialog, public Observer
{
    Q_OBJECT
public:
    FMConfig(int channel, QSharedPointer<FMSettings> store, QWidget* parent = nullptr);
    ~FMConfig() override;

    void notify(SetValue* event) override;

public slots:
    void accept() override;

private:
    // The fields of the record the operator can change.
    enum Field : unsigned
    {
        kEmph = 1,
        kDevi = 2,
        kMono = 4,
        kRate = 8,
        kAutoRate = 16
    };

    void takeField(Field field);
    bool isOperators(Field field) const;
    void showRateNote(bool shown);
    void fitHeight();
    void showRecord(const ChannelConfig& shownRecord);
    ChannelConfig readControls() const;
    void follow();
    void writeChanged(const ChannelConfig& edited);
    bool copyRange(int& first, int& last) const;
    void markRange(int first, int last);
    void clearRangeMark();

    std::unique_ptr<Ui::ConfigFM> ui;
    QSharedPointer<FMSettings> store;
    int channel;
    // The fields the operator changed since the dialog opened.
    unsigned operatorFields = 0;
    // Set while the controls show a record: those changes are not his.
    bool showing = false;
};
