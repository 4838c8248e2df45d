#pragma once

#include "board/ProgramConfig.h"

#include <QSharedPointer>

#include <array>
#include <memory>

class FMSettings;

// What the 24 programmes of one board play, with what changed since the
// snapshot before it. Made by an ordinary thread (BoardConfigFeed), handed
// to the board thread whole and never changed after: the board thread takes
// it by its pointer and gives the one it replaces back to be freed where it
// was made. A programme whose configuration did not change shares it with
// the snapshot before.
class BoardConfig
{
public:
    static constexpr int kSlots = 24;

    // What a programme takes anew from its configuration.
    struct Change
    {
        enum Part : quint8
        {
            Project = 1 << 0, // a new store: everything
            Channel = 1 << 1,
            Rds = 1 << 2,
            Eon = 1 << 3, // one entry of the RDS source's other networks
            Tmc = 1 << 4,
            Audio = 1 << 5,
            Files = 1 << 6, // what the decoder plays
            Jump = 1 << 7,  // the decoder goes to another song of its playlist
        };
        // The one command a change of the channel's record needs.
        enum class Command : quint8
        {
            None, // kept for the next whole record (or nothing to send)
            Volume,
            Gain,
            Rate,
            Carrier,
            Full,
        };
        quint8 parts = 0;
        Command command = Command::None;
        int eonEntry = -1; // with Eon
        int jumpTo = -1;   // with Jump: the index in the playlist

        bool has(Part part) const { return (parts & part) != 0; }
        // What older and then newer changed, as one change.
        static Change merged(const Change& older, const Change& newer);
    };

    // The store the programmes publish what they play to; null: none.
    QSharedPointer<FMSettings> store;
    std::array<std::shared_ptr<const ProgramConfig>, kSlots> programmes;
    std::array<Change, kSlots> changes;
    // The files a programme's decoder takes anew (with Files or Project),
    // made here for the decode thread, which frees them: the board thread
    // passes them on without a copy (PCMDecoder::offerPlaylist()). One the
    // decode thread never took comes back in its place and is freed with
    // the snapshot.
    std::array<std::unique_ptr<QStringList>, kSlots> playlists;
    // Links the snapshots the board thread gave back (BoardConfigFeed).
    BoardConfig* returned = nullptr;

    bool projectChanged() const { return changes[0].has(Change::Project); }
    // Takes in what older, handed over before this one and never taken,
    // changed: the board thread then misses none of it.
    void takeChangesOf(BoardConfig& older);
    // What the changes from before to after need; before may be empty
    // (a programme's first configuration).
    static Change difference(const ProgramConfig& before, const ProgramConfig& after);
    static Change::Command channelCommand(const ChannelConfig& before, const ChannelConfig& after);
};
