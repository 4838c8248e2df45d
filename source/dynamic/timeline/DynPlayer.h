#pragma once

#include "dynamic/Event.h"

#include <QObject>

#include <functional>
#include <set>

class DynModel;
class QTimer;

// The timeline's player: its clock and tick timer, the cursor, the next row
// to play and the rows of this pass it must not play again. It follows every
// edit of the roll, so the row that was next stays next.
class DynPlayer : public QObject
{
    Q_OBJECT
public:
    // Milliseconds of a clock that never jumps; the player measures with it.
    using Clock = std::function<qint64()>;

    static constexpr int kTickMs = 20;

    DynPlayer(DynModel* events, QObject* parent);

    void setClock(Clock clock);
    bool playing() const;
    quint32 cursor() const { return position; }
    // Where a change made now lies on the roll.
    quint32 recordTime() const { return playing() ? quint32(now() - start) : position; }

    // Plays from the cursor on.
    void play();
    void stop();
    // Stops and keeps the clock at the cursor for recording in place.
    void holdAtCursor();
    // Stops and forgets the pass, for a roll that was loaded anew.
    void unload();
    // A cursor placed by hand starts a new pass: what was recorded in the
    // last one is played when the player reaches it.
    void placeCursor(quint32 time);
    // One tick: the cursor follows the clock (up to end unless recording),
    // and every row it passed is played through due().
    void advance(bool recording, int end);
    // Back to the start of the roll, for a roll that repeats.
    void restartPass();
    // Inserts a row the recorder made, which holds what the store already has.
    void insertRecorded(const Event& event);

signals:
    void ticked();
    void due(Event event);

private:
    qint64 now() const { return clock(); }
    void followInsertedRows(int first, int last);
    void followRemovedRows(int first, int last);
    void followMovedRow(int from, int to);
    void followRetimedRow(int row);
    void shiftRecordedAhead(int from, int by);

    DynModel* events;
    QTimer* timer;
    Clock clock;
    qint64 start = 0;
    quint32 position = 0;
    int next = -1;
    // Rows recorded during this pass that the player has not reached: they
    // hold what the store already has, and a second run of them would set
    // older values over newer ones while the operator still moves a control.
    std::set<int> recordedAhead;
    bool recordingRow = false;
};
