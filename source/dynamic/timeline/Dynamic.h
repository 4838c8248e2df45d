#pragma once

#include "dynamic/Event.h"
#include "dynamic/timeline/DynPlayer.h"
#include "dynamic/timeline/DynRoll.h"
#include "settings/Observer.h"

#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DynModel;
class FMSettings;
class QMenu;
class QSplitter;

// The event timeline: records every store change as a timed command while
// recording, plays the roll back through the store with its DynPlayer, and
// shows it as one row per group of keys with a square per event, drawn by
// its DynRoll; the selection and the answers to mouse and keys are its own.
// The roll lives in the project ("events.1") and is stored on every change.
class Dynamic : public QWidget, public Observer
{
    Q_OBJECT
public:
    using Clock = DynPlayer::Clock;

    static constexpr int kTickMs = DynPlayer::kTickMs;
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
    quint32 cursor() const { return player->cursor(); }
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
    int cursorX() const { return xOf(cursor()); }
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
    void endRecording();
    void announceTime(quint32 time);
    void press(const QPoint& point, bool add);
    void navigate(int row);
    QString tipAt(const QPoint& point);

    QSharedPointer<FMSettings> store;
    DynModel* events;
    std::unique_ptr<DynRoll> roll;
    DynPlayer* player;
    QMenu* menu;
    QPointer<QSplitter> split;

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
