/*
 * Table view of a message's labels. It creates its TMCLblEdit delegate and TMCLblModel with itself
 * as parent and stretches the columns to fill the width.
 */
#include "tmc/page/TMCLabel.h"

#include "tmc/TmcLogging.h"
#include "tmc/page/TMCLblEdit.h"
#include "tmc/page/TMCLblModel.h"

#include <QDebug>
#include <QHeaderView>

TMCLabel::TMCLabel(QWidget* parent) : QTableView(parent)
{
    editor = new TMCLblEdit(this);
    setItemDelegate(editor);
    lblModel = new TMCLblModel(this);
    setModel(lblModel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

TMCLabel::~TMCLabel()
{
    qCDebug(lcTmc) << "~TMC label table";
}
