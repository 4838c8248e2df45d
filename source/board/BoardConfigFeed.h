#pragma once

#include "board/BoardConfig.h"
#include "settings/Observer.h"

#include <QObject>
#include <QSharedPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class FMSettings;

// The ordinary-thread side of what a board's programmes play. It lives in
// the thread that made the board, follows the store keys of the board's 24
// programmes and, for a new project or a change, makes a new BoardConfig
// that it offers the board thread in a slot of one; there is no other way
// configuration reaches a board thread. The board thread takes the newest
// on its ticks (take()), and gives each snapshot it replaced back
// (giveBack()); neither waits nor allocates, and the snapshots are freed
// here.
class BoardConfigFeed : public QObject, public Observer
{
    Q_OBJECT
public:
    static constexpr int kSlots = BoardConfig::kSlots;
    // How often snapshots given back are looked for while some are out.
    static constexpr int kCollectMs = 100;

    // offeredOne is called in this thread right after a snapshot was
    // offered: it wakes the board thread.
    explicit BoardConfigFeed(int firstProgramme, std::function<void()> offeredOne = {});
    // Frees what was given back and what was never taken; the board thread
    // must have ended and given back what it held.
    ~BoardConfigFeed() override;

    // The programmes play project (null: they keep what they play and
    // publish nowhere).
    void setProject(QSharedPointer<FMSettings> project);
    // Reads every programme of the project again: what differs from what
    // the board thread has goes to it as a change, never as a new project.
    void readAll();
    void notify(SetValue* event) override;

    // The board thread, never waits: the newest snapshot not taken yet,
    // with every change since the one taken before; null when there is none.
    BoardConfig* take() { return offered.exchange(nullptr, std::memory_order_acquire); }
    // Whether a snapshot waits for the board thread to take it.
    bool waiting() const { return offered.load(std::memory_order_acquire) != nullptr; }
    // Any thread, never waits: a snapshot the board no longer plays goes
    // back to be freed in this one.
    void giveBack(BoardConfig* config);
    // Snapshots handed over and not yet freed (the one the board plays
    // included).
    int outstanding() const { return handedOut - freed; }

private:
    void readAgain(const std::array<bool, kSlots>& named);
    // The programmes a change of key can reach.
    std::array<bool, kSlots> slotsReaching(const QString& key) const;
    void jump(int playlistId, int index);
    void handOver(std::unique_ptr<BoardConfig> next);
    void freeReturned();
    QStringList keys() const;

    const int first;
    const std::function<void()> offeredHook;
    QSharedPointer<FMSettings> store;
    // What the last snapshot holds: the next one shares what did not change.
    std::array<std::shared_ptr<const ProgramConfig>, kSlots> latest;
    // Only this thread puts a snapshot in; the board thread only takes it.
    std::atomic<BoardConfig*> offered{nullptr};
    std::atomic<BoardConfig*> returned{nullptr};
    int handedOut = 0;
    int freed = 0;
    QTimer collector;
};
