#pragma once

#include "settings/GroupRate.h"
#include "settings/Observer.h"
#include "settings/RDSSource.h"
#include "settings/RTag.h"

#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class FMSettings;
struct ECC;
class QTableWidgetItem;
class QTextCodec;
class QTimer;
class RDSLogFiles;
class SetValue;
class TabRDS0;
class TabRDS2;
class TabRDSAF;
class TabRDSMonitor;
class TabRDSRT;

namespace Ui {
class TabRDSUI;
} // namespace Ui

// The RDS page: the RDS sources of the open project, the tabs that edit the
// current one, its log files and the monitor. Every edit collects the whole
// source from the tabs and hands it to the store, whose notifications load
// it back into the tabs; the tabs write their list tables' keys themselves.
class TabRDS : public QWidget, public Observer
{
    Q_OBJECT
public:
    explicit TabRDS(QWidget* parent = nullptr);
    ~TabRDS() override;

    void setProgram(QSharedPointer<FMSettings> settings);
    void showSource(int id, int tab);
    void notify(SetValue* event) override;

    static QStringList fillPTYList();
    // The 64 RadioText+ content type names, by content type.
    static const QStringList& rtplusClassNames();
    // What a list table says when the store refused one of its rows.
    static QString refusedRowText(int row, const QString& reason);

    // Monitor text decoding: the bytes as HTML with [from, to) marked.
    QString decodeText(const QByteArray& bytes, int from, int to, int length, quint8 mode);
    QString markedHtml(const QString& text, int from, int to);
    void setDecoderTip(QTextCodec* codec);

    int currentSource() const { return sourceId; }

    // The monitor: one published log value of a channel (a group record, or
    // a comment text from the board engine).
    void appendRdsLog(int channel, const QVariant& value);
    // Replaces the clock that ages the AF lists of the monitor view.
    void setMonitorClock(std::function<qint64()> secondsSinceEpoch);

public slots:
    void setValueEvent(SetValue* event);

    void addSource();
    void delSource();
    void nameChanged(QTableWidgetItem* item);
    void itemChanged(QTableWidgetItem* item);

    void addLog();
    void delLog();
    void showLog();

    void slotChanged();
    void timeout();

    // The basic and RadioText tabs' operations, as the page offers them.
    void findCountry();
    void saveECC(const ECC& row);
    void rtxtChanged();
    void addTag(RTag tag = RTag());
    void delTag();

    void rateChanged();

private:
    void connectFrame();
    void connectTabs();

    void fillSources(int select);
    void setSourceRow(const RDSSource& source, int id, int row);
    void updateButtons();

    // The source the tabs edit: they write their own keys for it.
    void selectSource(int id);
    void loadRates(const RDSSource& source);
    void loadLogFiles(const RDSSource& source);

    // A tab's field was edited: the whole source goes to the store.
    void formEdited(QObject* field);
    void refuseEdit(QWidget* field, const QString& reason);
    void readForms(RDSSource& source);
    // The loaded source and what the forms read right after loading it:
    // a save keeps the stored value of every field not edited since.
    void rememberLoaded(int id, const RDSSource& source);
    // The stored source with the texts, codings and end characters as the
    // tabs show them now: what the byte views encode.
    RDSSource shownTexts() const;
    void refreshByteViews(QObject* field);
    void showText();
    void calcPS(QObject* field);
    void calcLPS(QObject* field);

    // Group rates: the table rebuilt from the basic and RadioText tabs, the
    // switch of a tab that mirrors an entry, and an entry the RDS2 tab edited.
    void takeFormRates();
    void mirrorGroupSwitch(int entry, bool on);
    void takeGroup(int group, const GroupRate& taken);
    // The monitor's rate titles on the group boxes of the basic and
    // RadioText tabs.
    void showRate(int code, const QString& suffix);
    void resetTitles();

    std::unique_ptr<Ui::TabRDSUI> ui;
    TabRDS0* tab0 = nullptr;
    TabRDSAF* afTab = nullptr;
    TabRDSRT* tabRT = nullptr;
    TabRDS2* tab2 = nullptr;
    TabRDSMonitor* monitorTab = nullptr;

    QSharedPointer<FMSettings> store;
    RDSLogFiles* logFiles = nullptr;
    QTimer* clock = nullptr;
    QString lastLogFile;
    int sourceId = 0;
    bool loading = false;
    std::array<GroupRate, GroupRate::kGroupCount> rates{};
    int loadedId = 0;
    RDSSource loadedSource;
    RDSSource formAsLoaded;
};
