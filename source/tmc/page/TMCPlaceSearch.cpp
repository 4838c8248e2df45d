/*
 * A search window over the TMC location list. The constructor builds the result model, sizes the
 * columns, and, when the location list is empty, hides the header and shows the noList notice
 * instead. Both the search button and Return in the text field run findPlaces. findPlaces searches
 * the list for the UTF-8 query and writes the hit count into the window title.
 */
#include "tmc/page/TMCPlaceSearch.h"

#include "tmc/TMCReferenceLists.h"
#include "tmc/TmcLogging.h"
#include "tmc/page/TMCListLoader.h"
#include "tmc/page/TMCLocModel.h"
#include "ui_TMCPlacesUI.h"

#include <QDebug>

TMCPlaceSearch::TMCPlaceSearch(QWidget* anchor) : SearchWindow(anchor), ui(new Ui::TMCPlacesUI)
{
    ui->setupUi(this);
    model = new TMCLocModel(this);
    model->setHeader(TMCListLoader::locationHeader());
    ui->list->setModel(model);
    ui->list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->list->horizontalHeader()->setStretchLastSection(true);
    // Without a location list the columns have no names, only numbers, and
    // nothing can be found: the window says why instead.
    const bool noList = TMCReferenceLists::instance().locations.isEmpty();
    ui->list->horizontalHeader()->setVisible(!noList);
    ui->noList->setVisible(noList);
    connect(ui->search, &QPushButton::clicked, this, &TMCPlaceSearch::findPlaces);
    connect(ui->text, &QLineEdit::returnPressed, this, &TMCPlaceSearch::findPlaces);
}

TMCPlaceSearch::~TMCPlaceSearch()
{
    delete ui;
    qCDebug(lcTmc) << "~TMC places";
}

void TMCPlaceSearch::findPlaces()
{
    model->find(ui->text->text().toUtf8(), TMCReferenceLists::instance().locations);
    const int found = model->rowCount();
    const QString title = windowTitle();
    // Once the hits reach kMaxRows - 1, the fixed text replaces the exact count.
    const QString count = found > TMCLocModel::kMaxRows - 1 ? QStringLiteral(" (>9999)")
                                                            : QStringLiteral(" (%1)").arg(found);
    // Any earlier " (n)" suffix is cut off before the new one is added. When there is none,
    // indexOf gives -1 and left(-1) keeps the whole title.
    setWindowTitle(title.left(title.indexOf(QStringLiteral(" ("))) + count);
    ui->list->resizeColumnsToContents();
}
