#pragma once

#include "board/RdsDataInput.h"
#include "board/RemoteRdsInput.h"

#include <QObject>
#include <QSharedPointer>

#include <array>
#include <memory>

class FMBoard;
class FMSettings;

// The RDS data ports of one board's 24 channels: a server for each, made by
// the maker the program installs, and the input each shares with its
// programme engine. They live in the thread that made the board, so a
// client's connection, its lines, its replies and its leave are served
// there, never in the board thread; its groups reach the engine through the
// input's fixed ring, in the order they came.
class RdsDataPorts
{
public:
    static constexpr int kSlots = 24;

    // The maker of every channel's server, installed once at start-up before
    // any board exists; without one no channel listens.
    static void setMaker(RdsDataInput::Maker maker);

    RdsDataPorts(int firstProgramme, const FMBoard& board);
    // Stops every server; the board thread must have ended.
    ~RdsDataPorts();
    RdsDataPorts(const RdsDataPorts&) = delete;
    RdsDataPorts& operator=(const RdsDataPorts&) = delete;

    // The board thread reaches its engines' inputs through these.
    RemoteRdsInput& input(int slot) { return *inputs[size_t(slot)]; }
    // Null without a maker.
    RdsDataInput* server(int slot) const { return servers[size_t(slot)]; }

    // --- the thread that made the board
    void setProject(const QSharedPointer<FMSettings>& store);
    // The board has reported its information: every port listens.
    void setActive(quint32 boardWord);
    // Stops every server, then gives each the new offset (start port - 1),
    // so a channel listens on start port + its number - 1. 0: nothing
    // changes.
    void setStartPort(unsigned startPort);
    void stop();

private:
    // Declared before the servers' parent, so they outlive the servers.
    std::array<std::unique_ptr<RemoteRdsInput>, kSlots> inputs;
    QObject serverParent;
    std::array<RdsDataInput*, kSlots> servers{};
};
