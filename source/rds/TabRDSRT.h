#pragma once

#include "settings/GroupRate.h"
#include "settings/RTag.h"

#include <QByteArray>
#include <QMap>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
struct RDSSource;

namespace Ui {
class TabRDSRT;
}

// The RDS page's tab of RadioText, eRT and RT+: its form, the tag table,
// the byte views of the texts and the RadioText entries of the group-rate
// table.
class TabRDSRT : public QWidget
{
    Q_OBJECT
public:
    using Rates = std::array<GroupRate, GroupRate::kGroupCount>;

    explicit TabRDSRT(QWidget* parent = nullptr);
    ~TabRDSRT() override;

    // The 64 RadioText+ content type names, by content type.
    static const QStringList& rtplusClassNames();

    // Whether there is a source to edit at all.
    void setSourceEnabled(bool on);
    // Loading a source: its texts and switches, then what the rate table
    // says of the RadioText groups.
    void load(const RDSSource& source);
    void loadRates(const RDSSource& source, const Rates& rates);
    // The RadioText fields of a save; an end mark of the long PS stays.
    void read(RDSSource& source);
    // The texts, codings and end characters as the form shows them now.
    void showTexts(RDSSource& shown) const;
    // The byte views of the four texts, encoded from the shown record.
    void showBytes(const RDSSource& shown);
    // The RadioText, eRT and RT+ entries as the form has them, after the
    // basic form's: when eRT or RT+ names a group of the basic form, it wins.
    void takeRates(Rates& rates) const;
    // The switch of group 2 following its rate entry.
    void setSendRT(bool on);
    // After a save: the eRT bits as stored, a clash of the group combos,
    // and the item bits' tip when they were the edit.
    void showErtBits(quint16 bits);
    void markGroupClash();
    void popItemBitsTip(QObject* field);
    // Rate titles: a group box of this form takes the rate of its group.
    bool showRate(int code, const QString& suffix);
    void resetRateTitles();

public slots:
    void rtxtChanged();
    void addTag(RTag tag = RTag());
    void delTag();

signals:
    // A field was edited: the page stores the whole source.
    void edited(QObject* field);
    // A rate, switch or group of the form was edited.
    void ratesEdited();
    // A text was edited: the page shows its bytes again.
    void textsEdited();

private:
    void changed();
    void fillCodecs();
    static int comboGroup(const QComboBox* combo);
    static QString tagMarker(int row);
    // loadedRow: the tag's number in the loaded source, -1 for a new one.
    void addTagRow(const RTag& tag, int loadedRow);
    // The loaded tag of the row when the project holds it as written and
    // the row shows it as loaded.
    std::optional<RTag> unchangedHeldTag(int row) const;
    void fillTags(const RDSSource& source);
    void collectTags(RDSSource& source) const;
    QMap<int, QString> tagTextsOfTable() const;
    void readItemBits(RDSSource& source);
    void readErtBits(RDSSource& source) const;

    std::unique_ptr<Ui::TabRDSRT> ui;
    QPalette pagePalette;
    bool loading = false;
    // The RT+ and eRT group types of the loaded source: kept on saving when
    // their combo lists no such group.
    quint8 loadedRtGroup = 0;
    quint8 loadedErtGroup = 0;
    // The codec names of the loaded source: saved as they are while the
    // combos still choose the coding they name.
    QByteArray loadedCrt;
    QByteArray loadedEnc;
    // The tags of the loaded source: a held one is saved as it came.
    QList<RTag> loadedTags;
};
