#pragma once

#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>

class DynModel;
class QColor;
class QFont;
class QFontMetrics;
class QPaintDevice;
class QPainter;
class QPoint;
class QWidget;

// The timeline's drawn roll: owns the rows the events are sorted into, the
// measures of a row and a square, the roll's length on the axis and the
// image of everything that does not move with the cursor. It draws for the
// widget it is given and reads the events from the model; the widget keeps
// the player, the cursor and the answers to mouse and keys.
class DynRoll
{
public:
    enum RowState
    {
        Leaf = 0,
        Closed = 1,
        Open = 2,
    };
    struct Row
    {
        int id = 0;
        QString label;
        int state = Leaf;
    };
    struct Hit
    {
        int row = -1;
        QString command;
        quint32 time = 0;
    };

    // Below this roll length the axis ticks fall on 200 ms, above on 1 s.
    static constexpr int kFineAxisMs = 10000;

    static int tickStep(int rollLength, int labels);
    static QString squareMark(int number);
    static QFont font();
    // The axis and the cursor are blue while the roll plays, red while it
    // records.
    static QColor axisColour(bool recording);

    DynRoll(DynModel* events, const QWidget* canvas);

    int length() const { return rollLength; }
    void setLength(int ms) { rollLength = ms; }

    // Sorts the events into rows under their type and instance, opening the
    // groups in expanded; the roll's length grows to its last event.
    void buildRows(const QSet<int>& expanded);
    int lineCount() const { return lines; }
    Row row(int line) const { return rows.value(line); }
    QString rowInfo(int line) const;
    int rowHeight() const { return h; }
    int squareWidth() const { return w; }

    // Takes the row and square measures from the font the roll is drawn in.
    void measure(const QFontMetrics& metrics);
    int areaLeft() const;
    int axisWidth() const;
    int xOf(quint32 time) const;
    // The columns the cursor covers at time.
    QRect cursorStrip(quint32 time) const;

    void paint(QPaintDevice& target, const QFont& font, bool recording);
    // Draws the part area of the roll's image, made anew when the roll or
    // the widget's size changed since.
    void draw(QPainter& painter, const QRect& area, const QFont& font, bool recording);
    void invalidate() { imageStale = true; }

    // The event square nearest to point on its line; select toggles it.
    Hit hitTest(const QPoint& point, bool select);
    void selectLine(int line);

private:
    void addRow(int& line, int id, bool leaf, const QString& label, const QSet<int>& expanded);
    void paintStripes(QPainter& painter);
    void paintAxis(QPainter& painter, const QColor& pen, int labels);
    void paintRows(QPainter& painter);
    void paintEvents(QPainter& painter);
    void paintMark(QPainter& painter, const QRect& box, const QColor& colour, const QString& mark);

    DynModel* events;
    const QWidget* canvas;
    QPixmap image;
    bool imageStale = true;
    int rollLength = 1000;
    QMap<int, Row> rows;
    int lines = 6;
    int w = 8;
    int h = 15;
    int labelColumn = 0; // the row labels' own room, left of time 0
};
