#include "rds/TabRDS.h"

#include "gui/RefusalMark.h"
#include "rds/RDSLogFiles.h"
#include "rds/TabRDS0.h"
#include "rds/TabRDS2.h"
#include "rds/TabRDSAF.h"
#include "rds/TabRDSMonitor.h"
#include "rds/TabRDSRT.h"
#include "settings/FMSettings.h"
#include "ui_TabRDSUI.h"

namespace {

// Each listed field of the form's record that still reads as it did right
// after loading takes the stored value: a widget that cannot show a stored
// value (out of its range, rounded, not listed) must not rewrite it when the
// operator edits something else.
template <auto... Fields>
void keepUnedited(RDSSource& form, const RDSSource& asLoaded, const RDSSource& stored)
{
    ((form.*Fields == asLoaded.*Fields ? void(form.*Fields = stored.*Fields) : void()), ...);
}

void keepUneditedFields(RDSSource& form, const RDSSource& asLoaded, const RDSSource& stored)
{
    using S = RDSSource;
    keepUnedited<&S::lps, &S::ps, &S::pi, &S::tp, &S::ta, &S::ms, &S::afu, &S::pty, &S::dec,
                 &S::rta, &S::rtb, &S::rtc, &S::rtd, &S::rpa, &S::rpb, &S::rpc, &S::rpd, &S::enc,
                 &S::crt, &S::clps, &S::enda, &S::endb, &S::endc, &S::endd, &S::endl, &S::endx,
                 &S::pn1, &S::pn2, &S::rp1, &S::rp2, &S::pss, &S::mins, &S::days, &S::date,
                 &S::zone, &S::err, &S::ber, &S::fix, &S::buc1, &S::buc2, &S::but1, &S::but2,
                 &S::eoc1, &S::eoc2, &S::eot1, &S::eot2, &S::tmcsi, &S::tmgap, &S::rtgrp, &S::rtbit,
                 &S::rtitm, &S::boml, &S::rtxt, &S::rtxg, &S::ertg, &S::ertb, &S::paid, &S::eaid,
                 &S::page, &S::slow, &S::pin, &S::mode, &S::fused, &S::files, &S::rttag>(
        form, asLoaded, stored);
}

} // namespace

void TabRDS::slotChanged()
{
    formEdited(sender());
}

void TabRDS::formEdited(QObject* field)
{
    if (!store || loading || !ui->sources->currentItem())
        return;
    const int id = ui->sources->currentItem()->data(Qt::UserRole).toInt();
    RDSSource source;
    readForms(source);
    if (id == loadedId)
        keepUneditedFields(source, formAsLoaded, loadedSource);
    tabRT->showErtBits(source.ertb);
    tabRT->markGroupClash();
    tabRT->popItemBitsTip(field);
    auto* widget = qobject_cast<QWidget*>(field);
    const RDSSource before = store->rdsSource(id);
    QString refusal;
    if (!store->editRDS(id, source, &refusal)) {
        refuseEdit(widget, refusal);
        return;
    }
    // A refused field keeps its mark until the store takes a change from it
    // (leaving the field confirms the stored text once more).
    const RDSSource stored = store->rdsSource(id);
    if (widget && !(stored == before))
        RefusalMark::clear(widget);
    // eRT or RT+ moved to another type took its rate along in the store:
    // the forms' rates go into the table as the store now holds it.
    if (stored.gmin != rates) {
        rates = stored.gmin;
        tab2->showRates(rates);
    }
    refreshByteViews(field);
    afTab->updateAFs(true);
}

// The store kept its value: the forms show it again, and the field says why
// it did not take the operator's.
void TabRDS::refuseEdit(QWidget* field, const QString& reason)
{
    itemChanged(ui->sources->currentItem());
    if (field)
        RefusalMark::mark(field,
                          tr("Nicht übernommen, so kann es nicht gesendet werden: %1").arg(reason));
}

void TabRDS::readForms(RDSSource& source)
{
    tab0->read(source);
    afTab->read(source);
    tab2->read(source);
    source.fused = ui->gLog->isChecked();
    source.files = logFiles ? logFiles->files() : QStringList();
    tabRT->read(source);
}

void TabRDS::rememberLoaded(int id, const RDSSource& source)
{
    loadedId = id;
    loadedSource = source;
    formAsLoaded = RDSSource();
    readForms(formAsLoaded);
}

void TabRDS::timeout()
{
    tab0->showClock();
    monitorTab->updateStatistics();
}
