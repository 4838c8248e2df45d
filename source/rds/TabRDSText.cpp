/*
 * Builds the record the forms show now, the stored source with the basic and RadioText forms'
 * texts laid over it, and hands it to the RadioText, PS and long PS byte views.
 */
#include "rds/TabRDS.h"

#include "rds/TabRDS0.h"
#include "rds/TabRDSRT.h"
#include "settings/FMSettings.h"
#include "settings/RDSSource.h"
#include "ui_TabRDSUI.h"

const QStringList& TabRDS::rtplusClassNames()
{
    return TabRDSRT::rtplusClassNames();
}

RDSSource TabRDS::shownTexts() const
{
    // Without a store, the forms' texts go into a default record.
    RDSSource shown = store ? store->rdsSource(sourceId) : RDSSource();
    tab0->showTexts(shown);
    tabRT->showTexts(shown);
    return shown;
}

void TabRDS::refreshByteViews(QObject* field)
{
    // Each call builds the shown record anew.
    showText();
    calcPS(field);
    calcLPS(field);
}

void TabRDS::showText()
{
    if (!loading)
        tabRT->showBytes(shownTexts());
}

void TabRDS::calcPS(QObject* field)
{
    tab0->showPs(shownTexts(), field);
}

void TabRDS::calcLPS(QObject* field)
{
    if (!loading)
        tab0->showLongPs(shownTexts(), field);
}
