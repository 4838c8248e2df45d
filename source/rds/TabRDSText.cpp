#include "rds/TabRDS.h"

#include "rds/TabRDS0.h"
#include "rds/TabRDSRT.h"
#include "settings/FMSettings.h"
#include "settings/RDSSource.h"
#include "ui_TabRDSUI.h"

const QStringList& TabRDS::rtplusClassNames()
{
    static const QStringList names{
        "Dummy_Class",
        "Item.Title",
        "Item.Album",
        "Item.Tracknumber",
        "Item.Artist",
        "Item.Composition",
        "Item.Movement",
        "Item.Conductor",
        "Item.Composer",
        "Item.Band",
        "Item.Comment",
        "Item.Genre",
        "Info.News",
        "Info.News.Local",
        "Info.Stockmarket",
        "Info.Sport",
        "Info.Lottery",
        "Info.Horoscope",
        "Info.Daily_Diversion",
        "Info.Health",
        "Info.Event",
        "Info.Szene",
        "Info.Cinema",
        "Info.TV",
        "Info.Date_Time",
        "Info.Weather",
        "Info.Traffic",
        "Info.Alarm",
        "Info.Advertisement",
        "Info.URL",
        "Info.Other",
        "Stationname.Short",
        "Stationname.Long",
        "Program.Now",
        "Program.Next",
        "Program.Part",
        "Program.Host",
        "Program.Editorial",
        "Program.Frequency",
        "Program.Homepage",
        "Program.Subchannel",
        "Phone.Hotline",
        "Phone.Studio",
        "Phone.Other",
        "SMS.Studio",
        "SMS.Other",
        "Email.Hotline",
        "Email.Studio",
        "Email.Other",
        "MMS.Other",
        "Chat",
        "Chat.Center",
        "Vote.Question",
        "Vote.Center",
        "54 reserved",
        "55 reserved",
        "56 private",
        "57 private",
        "58 private",
        "Place",
        "Appointment",
        "Identifier",
        "Purchase",
        "Get_Data",
    };
    return names;
}

RDSSource TabRDS::shownTexts() const
{
    RDSSource shown = store ? store->rdsSource(sourceId) : RDSSource();
    tab0->showTexts(shown);
    tabRT->showTexts(shown);
    return shown;
}

void TabRDS::refreshByteViews(QObject* field)
{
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
