/*
 * Drives the country search window. The text search and the area buttons each refilter the
 * ECCModel and write the resulting row count into the title, and a double-click emits the chosen
 * row through saveECC. The area buttons are kept in a fixed order that matches the bit list in
 * findECCArea; checking one can first uncheck the areas it excludes, and then the area filter
 * runs. A text search unchecks every area button, so only one of the two filters decides the
 * result.
 */
#include "country/ECCSearch.h"

#include "country/CountryLogging.h"
#include "country/ECCModel.h"
#include "ui_ECCUI.h"

#include <QDebug>

ECCSearch::ECCSearch(QWidget* page) : SearchWindow(page), ui(new Ui::ECCUI), model(new ECCModel(this))
{
    ui->setupUi(this);
    ui->list->setModel(model);
    ui->list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The first search runs before the columns are sized, so the widths fit the full table that
    // the empty text field lists.
    findECCText();
    ui->list->resizeColumnsToContents();

    connect(ui->search, &QToolButton::clicked, this, &ECCSearch::findECCText);
    connect(ui->text, &QLineEdit::returnPressed, this, &ECCSearch::findECCText);
    connect(ui->list, &QTableView::doubleClicked, this, &ECCSearch::pushECC);
    connect(ui->Beu, &QToolButton::clicked, this, &ECCSearch::clickEU);
    connect(ui->Baf, &QToolButton::clicked, this, &ECCSearch::clickAF);
    connect(ui->Bam, &QToolButton::clicked, this, &ECCSearch::clickAM);
    connect(ui->Bar, &QToolButton::clicked, this, &ECCSearch::clickAR);
    connect(ui->Bas, &QToolButton::clicked, this, &ECCSearch::clickAS);
    connect(ui->Bau, &QToolButton::clicked, this, &ECCSearch::clickAU);
    // The islands button unchecks no others; it only reruns the area filter.
    connect(ui->Bis, &QToolButton::clicked, this, &ECCSearch::findECCArea);
}

ECCSearch::~ECCSearch()
{
    qCDebug(lcCountry, "~ECC search");
    // ui is held by a raw pointer and deleted here; the model is a child of the window and goes
    // with it.
    delete ui;
}

void ECCSearch::showECC()
{
    showOverAnchor();
}

void ECCSearch::findECCText()
{
    // setChecked does not emit clicked, so unchecking here does not run the area handlers.
    for (QToolButton* button : areaButtons())
        button->setChecked(false);
    showCount(model->filterText(ui->text->text()));
}

void ECCSearch::findECCArea()
{
    const QList<QToolButton*> buttons = areaButtons();
    // bits[n] pairs with areaButtons()[n], so both lists have to keep the same order and length.
    const quint8 bits[] = {ECC::Europe, ECC::Africa,    ECC::America, ECC::NearEast,
                           ECC::Asia,   ECC::Australia, ECC::Islands};
    quint8 mask = 0;
    for (int n = 0; n < buttons.size(); ++n) {
        if (buttons.at(n)->isChecked())
            mask |= bits[n];
    }
    showCount(model->filterArea(mask));
}

// In the order of the area bits.
QList<QToolButton*> ECCSearch::areaButtons() const
{
    return {ui->Beu, ui->Baf, ui->Bam, ui->Bar, ui->Bas, ui->Bau, ui->Bis};
}

void ECCSearch::clickEU(bool checked)
{
    // Checking Europe unchecks Australia; unchecking Europe only refilters.
    narrowArea(checked, {ui->Bau});
}

void ECCSearch::clickAF(bool checked)
{
    narrowArea(checked, {ui->Bas, ui->Bau});
}

void ECCSearch::clickAM(bool checked)
{
    narrowArea(checked, {ui->Bau, ui->Bar, ui->Bas});
}

void ECCSearch::clickAR(bool checked)
{
    narrowArea(checked, {ui->Bau, ui->Bam, ui->Bas});
}

void ECCSearch::clickAS(bool checked)
{
    narrowArea(checked, {ui->Baf, ui->Bam, ui->Bar, ui->Bau});
}

void ECCSearch::clickAU(bool checked)
{
    narrowArea(checked, {ui->Beu, ui->Bam, ui->Bar, ui->Bas});
}

void ECCSearch::narrowArea(bool checked, const QList<QToolButton*>& excluded)
{
    if (checked) {
        // Unchecking never touches other buttons, but the filter still reruns so the mask drops
        // this area.
        for (QToolButton* button : excluded)
            button->setChecked(false);
    }
    findECCArea();
}

void ECCSearch::pushECC(const QModelIndex& index)
{
    // row() checks the range, so an index outside the result yields a default ECC instead of a
    // crash.
    emit saveECC(model->row(index.row()));
}

void ECCSearch::showCount(int rows)
{
    QString title = windowTitle();
    // An earlier " (n)" suffix is cut first so that searches replace the count, e.g. "Ländercode
    // suchen (12)" becomes "Ländercode suchen (3)".
    const qsizetype cut = title.indexOf(QLatin1String(" ("));
    if (cut >= 0)
        title.truncate(cut);
    // Counts above 9999 show as " (>9999)" so the title stays short.
    if (rows > kMaxShownCount)
        title += QStringLiteral(" (>%1)").arg(kMaxShownCount);
    else
        title += QStringLiteral(" (%1)").arg(rows);
    setWindowTitle(title);
}
