#pragma once

#include "dynamic/Event.h"
#include "dynamic/timeline/DynRoll.h"
#include "settings/Observer.h"

#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>

class DynModel;
class FMSettings;
class QMenu;
class QSplitter;
class QTimer;

// The event timeline: records every store change as a timed command while
// recording, plays the roll back through the store, and shows it as one
// row per group of keys with a square per event, drawn by its DynRoll;
// the cursor, the selection and the answers to mouse and keys are its own.
// The roll lives in the project ("events.1") and is stored on every change.
class Dynamic : public QWidget, public Observer
{
    Q_OBJECT
public:
    // Milliseconds of a clock that never jumps; the player measures with it.
    using Clock = std::function<qint64()>;

    static constexpr int kTickMs = 20;
    static constexpr int kFineAxisMs = DynRoll::kFineAxisMs;

    // Distance of the axis ticks for a roll length with room for so many
    // labels; the mark of an event's square for its instance number.
    static int tickStep(int rollLength, int labels);
    static QString squareMark(int number);

    explicit Dynamic(QWidget* parent = nullptr);
    ~Dynamic() override;

    DynModel* model() const { return events; }
    void setSettings(QSharedPointer<FMSettings> settings);
    QSharedPointer<FMSettings> settings() const { return store; }
    void setSplitter(QSplitter* splitter);
    void setClock(Clock clock);

    void notify(SetValue* event) override;
    void loadRoll();
    void storeRoll();
    void buildRows();
    QString rowInfo(int line) const;

    // What the player and the rows show, for the window and its tests.
    quint32 cursor() const { return position; }
    int rollLength() const;
    bool playing() const;
    bool recording() const { return record; }
    bool repeats() const { return repeat; }
    QSet<int> expandedRows() const { return expanded; }
    QString info() const { return infoText; }
    int rowCount() const;
    QString rowLabel(int line) const;
    int rowHeight() const;
    int squareWidth() const;
    // The column of the cursor line.
    int cursorX() const { return xOf(position); }
    int xOf(quint32 time) const;
    // Stripes, axis, row labels and event squares: everything but the
    // cursor, the event run's text and the navigation mark, on a target of
    // the widget's size, every pixel of it. A roll of thousands of events is
    // drawn into an image once, not on every 20 ms tick.
    void paintRoll(QPaintDevice& target, const QFont& font);
    static QFont rollFont();

public slots:
    void onPlay();
    void onPause();
    void onDelete();
    void onRecNow();
    void onRecord();
    void onRepeat(bool on);
    void onTime(int ms);
    void onList(bool on);
    void onSave();
    void onClear();
    void execute(Event event);
    void timeout();
    void onSplit();
    void execChanged(int row, Event& event);
    void update();

signals:
    void msTime(int ms);
    void setPlay(bool on);
    void setPause(bool on);
    void setRepeat(bool on);
    void showList(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    static QString idleInfo();
    qint64 now() const { return clock(); }
    void startPlaying();
    void endRecording();
    void followInsertedRows(int first, int last);
    void followRemovedRows(int first, int last);
    void followMovedRow(int from, int to);
    void followRetimedRow(int row);
    void shiftRecordedAhead(int from, int by);
    void placeCursor(quint32 time);
    void announceTime(quint32 time);
    void press(const QPoint& point, bool add);
    void navigate(int row);
    QString tipAt(const QPoint& point);

    QSharedPointer<FMSettings> store;
    DynModel* events;
    std::unique_ptr<DynRoll> roll;
    QTimer* timer;
    QMenu* menu;
    QPointer<QSplitter> split;
    Clock clock;

    qint64 start = 0;
    quint32 position = 0;
    int next = -1;
    // Rows recorded during this pass that the player has not reached: they
    // hold what the store already has, and a second run of them would set
    // older values over newer ones while the operator still moves a control.
    std::set<int> recordedAhead;
    bool recordingRow = false;
    bool record = false;
    bool repeat = false;
    bool autoplay = true;
    int navIndex = -1;
    int pendingIndex = -1;
    bool announcing = false;
    QString rollKey = QStringLiteral("events.1");
    QSet<int> expanded;
    QString infoText;
};
