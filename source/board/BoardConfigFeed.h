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
// that it hands to the board thread; there is no other way configuration
// reaches a board thread. The board thread gives each snapshot it replaced
// back (giveBack(), without a lock), and they are freed here.
class BoardConfigFeed : public QObject, public Observer
{
    Q_OBJECT
public:
    static constexpr int kSlots = BoardConfig::kSlots;
    // How often snapshots given back are looked for while some are out.
    static constexpr int kCollectMs = 100;
    // Takes the snapshot; called in this thread.
    using HandOver = std::function<void(BoardConfig*)>;

    BoardConfigFeed(int firstProgramme, HandOver handOver);
    // Frees what was given back; the board thread must have ended and
    // given back what it held.
    ~BoardConfigFeed() override;

    // The programmes play project (null: they keep what they play and
    // publish nowhere).
    void setProject(QSharedPointer<FMSettings> project);
    void notify(SetValue* event) override;

    // Any thread, never waits: a snapshot the board no longer plays (or
    // never took) goes back to be freed in this one.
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
    const HandOver hand;
    QSharedPointer<FMSettings> store;
    // What the last snapshot holds: the next one shares what did not change.
    std::array<std::shared_ptr<const ProgramConfig>, kSlots> latest;
    std::atomic<BoardConfig*> returned{nullptr};
    int handedOut = 0;
    int freed = 0;
    QTimer collector;
};
