#include "rds/TabRDS.h"

#include "rds/GroupEntries.h"
#include "rds/TabRDS2.h"
#include "settings/FMSettings.h"
#include "ui_TabRDS0.h"
#include "ui_TabRDSRT.h"
#include "ui_TabRDSUI.h"

namespace {

using namespace GroupEntries;

// The clock-time group goes out once a minute (RDS standard, group 4A).
constexpr int kClockTimePerMinute = 1;

qint32 signedRate(int rate, bool fill)
{
    return fill ? -rate : rate;
}

} // namespace

int TabRDS::comboGroup(const QComboBox* combo)
{
    QString digits = combo->currentText();
    digits.remove(QLatin1Char('A'));
    bool isNumber = false;
    const uint group = digits.toUInt(&isNumber);
    return isNumber && group < uint(kVersionB) ? int(group) : -1;
}

void TabRDS::takeGroup(int group, const GroupRate& taken)
{
    if (loading)
        return;
    GroupRate& entry = rates.at(group);
    if (entry.on != taken.on)
        mirrorGroupSwitch(group, taken.on != 0);
    if (entry == taken)
        return;
    entry = taken;
    if (QTableWidgetItem* current = ui->sources->currentItem(); current && store)
        store->setGroupRates(current->data(Qt::UserRole).toInt(), rates);
    tab2->showRates(rates);
}

void TabRDS::mirrorGroupSwitch(int entry, bool on)
{
    // The forms' own rate slots must not take the switch back into the
    // table while it follows the entry.
    const bool wasLoading = loading;
    loading = true;
    for (const auto& [group, box] : groupSwitches()) {
        if (group == entry)
            box->setChecked(on);
    }
    if (entry == kGroup2)
        uiRT->sendRT->setChecked(on);
    loading = wasLoading;
}

QList<std::pair<int, QGroupBox*>> TabRDS::groupSwitches() const
{
    return {{kGroup0, ui0->group00}, {kGroup1, ui0->group01},  {kGroup4, ui0->group04},
            {kGroup8, ui0->group08}, {kGroup10, ui0->group10}, {kGroup14, ui0->group14},
            {kGroup15, ui0->group15}};
}

void TabRDS::rateChanged()
{
    QTableWidgetItem* current = ui->sources->currentItem();
    if (loading || !current || !store)
        return;
    takeFormRates();
    store->setGroupRates(current->data(Qt::UserRole).toInt(), rates);
    tab2->showRates(rates);
}

void TabRDS::takeFormRates()
{
    struct FormRate
    {
        int entry;
        bool on;
        int rate;
        bool fill;
        bool rateWhenOff; // the rate counts even while the switch is off
    };
    const FormRate formRates[] = {
        {kGroup0, ui0->group00->isChecked(), ui0->rate0->value(), ui0->fill0->isChecked(), false},
        {kGroup1, ui0->group01->isChecked(), ui0->rate1->value(), false, false},
        {kGroup2, uiRT->sendRT->isChecked(), uiRT->rateRT->value(), uiRT->fill2->isChecked(),
         false},
        {kGroup3, true, ui0->rate3->value(), false, true},
        {kGroup4, ui0->group04->isChecked(), kClockTimePerMinute, false, false},
        {kGroup8, ui0->group08->isChecked(), ui0->rate8->value(), ui0->fill8->isChecked(), false},
        {kGroup10, ui0->group10->isChecked(), ui0->rate10->value(), false, false},
        {kGroup14, ui0->group14->isChecked(), ui0->rate14->value(), ui0->fill14->isChecked(),
         false},
        {kGroup15, ui0->group15->isChecked(), ui0->rate15->value(), ui0->fill15->isChecked(),
         false},
        // eRT and RT+ last, RT+ after eRT: when both name one group, RT+ wins.
        // A group their combo does not list (a stored one of another kind)
        // leaves its entry alone.
        {comboGroup(uiRT->eRTgroup), uiRT->sendRTe->isChecked(), uiRT->rateRTe->value(),
         uiRT->fillERT->isChecked(), true},
        {comboGroup(uiRT->pRTgroup), uiRT->gRTplus->isChecked(), uiRT->rateRTp->value(), false,
         true},
    };
    for (const FormRate& form : formRates) {
        if (form.entry < 0 || form.entry >= kVersionB)
            continue;
        GroupRate& entry = rates.at(form.entry);
        entry.on = form.on ? 1 : 0;
        entry.rate.at(0) = signedRate(form.on || form.rateWhenOff ? form.rate : 0, form.fill);
    }
}
