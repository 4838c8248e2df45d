#pragma once

#include "settings/GroupRate.h"

#include <QPalette>
#include <QSharedPointer>
#include <QWidget>

#include <array>
#include <memory>

class FMSettings;
class ODAModel;
class QButtonGroup;
struct RDSSource;

namespace Ui {
class TabRDS2;
}

// The RDS page's tab of RDS2 streams, group rates and ODA: its form, the ODA
// table with its store key, the stream switches, and the group buttons and
// rate fields that show and edit one entry of the page's group-rate table.
class TabRDS2 : public QWidget
{
    Q_OBJECT
public:
    using Rates = std::array<GroupRate, GroupRate::kGroupCount>;

    explicit TabRDS2(QWidget* parent = nullptr);
    ~TabRDS2() override;

    void setStore(QSharedPointer<FMSettings> settings);
    // The source the ODA table writes to.
    void setSource(int id) { sourceId = id; }
    // Shows a source's streams and ODA rows.
    void load(const RDSSource& source);
    // The stream bits as the form shows them.
    void read(RDSSource& source) const;
    // The page's group-rate table: the buttons coloured after it; loading a
    // source also shows the selected entry's fields again.
    void showRates(const Rates& table);
    void loadRates(const Rates& table);

public slots:
    void addODA();
    void delODA();
    void saveODA();
    void selectGroup(int group);

signals:
    // A stream switch was edited: the page stores the whole source.
    void edited(QObject* field);
    // The rate fields of the selected entry were edited.
    void groupEdited(int group, const GroupRate& rate);

private:
    void changed();
    void rds2Changed();
    void updateColor();

    std::unique_ptr<Ui::TabRDS2> ui;
    QSharedPointer<FMSettings> store;
    ODAModel* odaModel = nullptr;
    QButtonGroup* groupButtons = nullptr;
    QPalette groupButtonPalette;
    Rates rates{};
    int selectedGroup = -1; // entry shown in the rate fields, -1 none
    int sourceId = 0;
    bool loading = false;
};
