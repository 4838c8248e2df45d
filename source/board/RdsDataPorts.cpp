/*
 * Holds one process-wide server maker and, for each of the 24 channel slots, a remote input
 * together with the server the maker builds for it. The servers share one QObject parent. The
 * setters pass each call on to every slot's server that exists, skipping the slots left empty.
 */
#include "board/RdsDataPorts.h"

namespace {

// A function-local static, so the maker exists on first use whatever the order of static
// initialisation; it stays empty until setMaker() runs.
RdsDataInput::Maker& maker()
{
    static RdsDataInput::Maker made;
    return made;
}

} // namespace

void RdsDataPorts::setMaker(RdsDataInput::Maker make)
{
    maker() = std::move(make);
}

RdsDataPorts::RdsDataPorts(int firstProgramme, const FMBoard& board)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        inputs[size_t(slot)] = std::make_unique<RemoteRdsInput>(board);
        // An empty std::function converts to false, so without a maker every slot keeps a null
        // server and each fan-out below skips it.
        if (const RdsDataInput::Maker& make = maker())
            servers[size_t(slot)] =
                make(firstProgramme + slot, inputs[size_t(slot)].get(), &serverParent);
    }
}

// A connected client's remote input ends before its server goes.
RdsDataPorts::~RdsDataPorts()
{
    stop();
}

void RdsDataPorts::setProject(const QSharedPointer<FMSettings>& store)
{
    for (RdsDataInput* server : servers) {
        if (server)
            server->setProject(store);
    }
}

void RdsDataPorts::setActive(quint32 boardWord)
{
    for (RdsDataInput* server : servers) {
        if (server)
            server->setActive(boardWord);
    }
}

void RdsDataPorts::setStartPort(unsigned startPort)
{
    if (startPort == 0)
        return;
    // Stops every server before giving it the new offset; a start port of 5000 gives offset 4999,
    // so slot 0 listens on 4999 + its own number.
    stop();
    for (RdsDataInput* server : servers) {
        if (server)
            server->setPort(startPort - 1);
    }
}

void RdsDataPorts::stop()
{
    for (RdsDataInput* server : servers) {
        if (server)
            server->stop();
    }
}
