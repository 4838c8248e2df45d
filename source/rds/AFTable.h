#pragma once

#include "settings/AFEntry.h"

#include <QTableWidget>

// The manual AF list of an RDS source: column 0 tells whether a row is
// regional or heads a method-B list, column 1 holds the frequency.
class AFTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit AFTable(QWidget* parent = nullptr);
    ~AFTable() override;

    // Renders row from entry; missing items are created.
    void fill(int row, const AFEntry& entry);
    // Appends a rendered row; a row without a frequency becomes current and
    // opens its editor, so the user types the frequency straight away.
    void append(const AFEntry& entry);
    // Reads a row back: the frequency with the list-head tag, not regional;
    // a held row whose cell still shows the file's field comes back held.
    AFEntry entry(int row) const;
    // Whether another row of the list that row belongs to holds frequency;
    // head tells that row starts a list of its own. Each method-B list
    // begins at its head, so two lists may both carry a frequency.
    bool listHolds(int row, qint32 frequency, bool head) const;

    static QString frequencyText(qint32 frequency);
    // Whether an entry is part of the stored list: it holds a frequency, or
    // it is a field of the file held as written. A row without either still
    // waits for its frequency.
    static bool isListed(const AFEntry& entry) { return entry.freq != 0 || entry.held(); }
};
