#pragma once

#include <QSet>
#include <QSharedPointer>
#include <QWidget>

#include <memory>

class AFTableAuto;
class AFTableSend;
class FMSettings;
class QModelIndex;
class QTableWidgetItem;
class QTimer;
struct AFEntry;
struct RDSSource;

namespace Ui {
class TabRDSAF;
}

// The RDS page's tab of alternative frequencies: its form, the automatic,
// manual and sent AF tables, and the source's AF switches, manual list and
// regional marks in the store.
class TabRDSAF : public QWidget
{
    Q_OBJECT
public:
    explicit TabRDSAF(QWidget* parent = nullptr);
    ~TabRDSAF() override;

    void setStore(QSharedPointer<FMSettings> settings);
    // The source the store writes of this tab go to.
    void setSource(int id) { sourceId = id; }
    // Shows a source: its switches, its manual list and the tables built
    // from it.
    void load(const RDSSource& source);
    // Whether there is a source to edit at all.
    void setSourceEnabled(bool on);
    // The AF switch bits as the form shows them.
    void read(RDSSource& source) const;

public slots:
    void addList();
    void addAF();
    void delAF();
    void freqChanged(QTableWidgetItem* item);
    void updateAFs(bool hint = false);
    void useVariant();
    void showBytes(bool bytes);
    void regionalAuto(const QModelIndex& index);
    void regionalManu(const QModelIndex& index);

signals:
    // A switch of the form was edited: the page stores the whole source.
    void edited(QObject* field);

private:
    void changed();
    int showAFTables(RDSSource& source);
    int firstCarrierFrequency() const;
    void loadManualAFs(const RDSSource& source);
    void appendEmptyRow(const AFEntry& entry);
    QList<AFEntry> storeManualAFs(const QSet<QTableWidgetItem*>& excluded);

    std::unique_ptr<Ui::TabRDSAF> ui;
    QSharedPointer<FMSettings> store;
    AFTableAuto* autoAFs = nullptr;
    AFTableSend* sentAFs = nullptr;
    QTimer* variantHint = nullptr; // defers the method-B hint
    int sourceId = 0;
    int manualAFsOf = 0; // the source whose manual AF rows are shown
    bool loading = false;
};
