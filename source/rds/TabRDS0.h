#pragma once

#include "settings/EON.h"
#include "settings/GroupRate.h"
#include "settings/RDSSource.h"

#include <QByteArray>
#include <QPalette>
#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class ECCSearch;
class EONModel;
class FMSettings;
class QDateTime;
class QGroupBox;
class QVariant;
struct ECC;

namespace Ui {
class TabRDS0;
}

// The RDS page's basic tab: its form with PI, PS, long PS, PTY, the group
// switches and rates of the basic groups, clock, errors, paging, TMC and
// the EON table with its store key, and the byte views of PS and long PS.
class TabRDS0 : public QWidget
{
    Q_OBJECT
public:
    using Rates = std::array<GroupRate, GroupRate::kGroupCount>;

    // The country search window opens over the search anchor.
    explicit TabRDS0(QWidget* searchAnchor, QWidget* parent = nullptr);
    ~TabRDS0() override;

    // The programme type names, by code.
    static QStringList fillPTYList();

    // Another project or another source closes the country search window.
    void setStore(QSharedPointer<FMSettings> settings);
    // The source the EON table and the country search write to.
    void setSource(int id);
    // Whether there is a source to edit at all.
    void setSourceEnabled(bool on);
    // Loading a source: its fields, then what the rate table says of the
    // basic groups.
    void load(const RDSSource& source);
    void loadRates(const Rates& rates);
    // The basic fields of a save; the RadioTexts' end marks stay.
    void read(RDSSource& source);
    // The PS and long PS with their codings and end character as shown now.
    void showTexts(RDSSource& shown) const;
    // The byte views of PS and long PS; an edit of the field pops its tip.
    void showPs(const RDSSource& shown, QObject* field);
    void showLongPs(const RDSSource& shown, QObject* field);
    // The group switches and stream-0 rates of the basic groups.
    void takeRates(Rates& rates) const;
    void setGroupSwitch(int entry, bool on);
    // Rate titles: a group box of this form takes the rate of its group.
    bool showRate(int code, const QString& suffix);
    void resetRateTitles();
    // The TMC service combo after a change of the TMC sources.
    void updateTMCCombo(int tmcId, const QString& key, const QVariant& value);
    // The clock group's time as it would go out now.
    void showClock();

public slots:
    void findCountry();
    void saveECC(const ECC& row);
    void addEON(EON eon = EON());
    void delEON();
    void saveEON();

signals:
    // A field was edited: the page stores the whole source.
    void edited(QObject* field);
    // A group switch, rate or filler of the form was edited.
    void ratesEdited();
    // PS or long PS changed: the page shows their bytes again.
    void psEdited(QObject* field);
    void longPsEdited(QObject* field);

private:
    void changed();
    void showDatesInWindowLanguage();
    void fitDateBox();
    void takeSchemaLimits();
    void fillTMCCombo(int tmcId);
    void showFieldTip(QWidget* field, const QString& tip);
    static QString clockPreview(const QDateTime& time, double zone);
    // The form's group boxes that switch a group-rate entry.
    QList<std::pair<int, QGroupBox*>> groupSwitches() const;

    std::unique_ptr<Ui::TabRDS0> ui;
    QSharedPointer<FMSettings> store;
    EONModel* eonModel = nullptr;
    ECCSearch* eccSearch = nullptr;
    QPalette pagePalette;
    int sourceId = 0;
    bool loading = false;
    // What the loaded source has where a combo selects nothing, and the
    // codec name it was loaded with: saved as it is while the combo still
    // chooses the coding it names.
    quint8 loadedPty = RDSSource().pty;
    quint32 loadedTmcsi = RDSSource().tmcsi;
    QByteArray loadedClps;
};
