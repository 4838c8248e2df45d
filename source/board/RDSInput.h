#pragma once

#include <QByteArray>

// What an RDS data input server needs of its channel: it hands over each
// received line and reports the channel's RDS fill level.
class RDSInput
{
public:
    // Parses the line into a packed group and queues it. Returns whether a
    // group was queued; on refusal the line is replaced by the state word
    // ("full", "offline", kNoGroupWord, or empty for an empty line). An
    // empty line marks the end of the remote input. fillLevel receives the
    // channel's RDS fill level either way.
    virtual bool queueRemoteGroup(QByteArray& line, int& fillLevel) = 0;
    virtual int rdsFillLevel() = 0;

    // The state word of a line that holds no RDS group.
    static constexpr char kNoGroupWord[] = "noRDS";

protected:
    ~RDSInput() = default;
};
