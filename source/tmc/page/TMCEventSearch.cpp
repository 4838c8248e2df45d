/*
 * Search window over the loaded TMC event list. Three combo boxes, three spin boxes and a text
 * field are turned into a filter record. On each search TMCEvtModel applies that record to the
 * events of TMCReferenceLists. The search button and Return in the text field both start a search.
 * After it, the window title shows the hit count in brackets and the columns are fitted to their
 * contents.
 */
#include "tmc/page/TMCEventSearch.h"

#include "tmc/TMCReferenceLists.h"
#include "tmc/TmcLogging.h"
#include "tmc/page/TMCEvtModel.h"
#include "ui_TMCEventsUI.h"

#include <QDebug>

namespace {

// Filter letters of the combo boxes in item order; 0 filters nothing and
// ' ' stands for an empty field.
constexpr quint8 kNatures[] = {0, ' ', 'F', 'S'};
constexpr quint8 kDurationTypes[] = {0, ' ', 'D', 'L'};
constexpr quint8 kUrgencies[] = {0, ' ', 'U', 'X'};

quint8 pick(const quint8 (&letters)[4], int item)
{
    // Any index outside the four items turns that filter off (0). This includes -1, which a combo
    // box has when no item is current.
    return item >= 0 && item < 4 ? letters[item] : 0;
}

} // namespace

TMCEventSearch::TMCEventSearch(QWidget* anchor) : SearchWindow(anchor), ui(new Ui::TMCEventsUI)
{
    ui->setupUi(this);
    model = new TMCEvtModel(this);
    ui->list->setModel(model);
    ui->list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Without the event list nothing can be found: the window says why.
    ui->noList->setVisible(TMCReferenceLists::instance().events.isEmpty());
    connect(ui->search, &QPushButton::clicked, this, &TMCEventSearch::findEvents);
    connect(ui->text, &QLineEdit::returnPressed, this, &TMCEventSearch::findEvents);
}

TMCEventSearch::~TMCEventSearch()
{
    delete ui;
    qCDebug(lcTmc) << "~TMC events";
}

void TMCEventSearch::findEvents()
{
    TMCEventRecord filter;
    filter.nature = pick(kNatures, ui->N->currentIndex());
    filter.durationType = pick(kDurationTypes, ui->T->currentIndex());
    filter.urgency = pick(kUrgencies, ui->U->currentIndex());
    // A negative quantifier spin value means no quantifier filter. Any other value is narrowed to
    // quint8.
    filter.quantifier = ui->Q->value() < 0 ? TMCEventRecord::kNoQuantifier : quint8(ui->Q->value());
    filter.directionality = quint8(ui->D->value());
    filter.updateClass = quint8(ui->C->value());
    model->setResult(filter, ui->text->text(), TMCReferenceLists::instance().events);
    const QString title = windowTitle();
    // Any earlier " (n)" suffix is cut off before the new count is added. With no suffix, indexOf
    // gives -1 and left(-1) keeps the whole title. For example, "Events (12)" becomes "Events
    // (3)".
    setWindowTitle(title.left(title.indexOf(QStringLiteral(" ("))) +
                   QStringLiteral(" (%1)").arg(model->rowCount()));
    ui->list->resizeColumnsToContents();
}
