#pragma once

#include <QItemDelegate>

class AFTable;
class QLineEdit;

// Edits the frequency column of the manual AF table: a short line edit that
// takes only frequencies an AF list can carry. A frequency that cannot be
// sent, or one its list already holds, is refused: on Return the editor
// stays open, framed red, with the reason as its tool tip; when the editor
// is left, the cell keeps what it had.
class AFEdit : public QItemDelegate
{
    Q_OBJECT
public:
    explicit AFEdit(AFTable* table);
    ~AFEdit() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Why the editor's text cannot go into the list; empty when it can.
    QString refusal(const QLineEdit* editor) const;
    void tellAtCell(const QLineEdit* editor, const QString& reason) const;

    AFTable* table;
};
