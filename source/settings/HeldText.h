#pragma once

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

// The text of a list row or field as the project holds it when it does not
// read within its rule ("30.5" for a rate, "zzzz" for a PI): kept and
// written back in its place, never sent. Nearly every row of a project reads
// whole and holds none, and a large project has hundreds of thousands of
// rows (every source's EON rows and AF entries): an empty one is a null
// reference here, 8 bytes where a QString takes 24 in every row. A text held
// is shared between copies, as a QString is; a copy or a test for emptiness
// neither allocates nor locks.
class HeldText
{
public:
    HeldText() = default;
    // Explicit: a row's text and its held text stay apart in a choice
    // between them (held ? heldText : rowText) reads as a QString.
    explicit HeldText(const QString& text) { *this = text; }
    HeldText& operator=(const QString& text);

    bool isEmpty() const { return !d; }
    void clear() { d.reset(); }
    QString text() const { return d ? d->text : QString(); }
    operator QString() const { return text(); }

    bool operator==(const HeldText& other) const { return text() == other.text(); }

private:
    struct Data : QSharedData
    {
        QString text;
    };
    QSharedDataPointer<Data> d;
};

inline HeldText& HeldText::operator=(const QString& text)
{
    if (text.isEmpty()) {
        d.reset();
    } else {
        Data* held = new Data;
        held->text = text;
        d = held;
    }
    return *this;
}
