#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// What the engine counts as held in one slot of a board. A status reply
// states the fill at the moment the board read the request, so what went
// out after the request still counts as held when the reply comes. From
// the reply on, the fill it stated drains at the slot's nominal rate, so a
// refill is sized from the fill at send time, not from the fill the reply
// stated; what was sent after the request counts in full until the next
// reply, as it may still be on its way to a board that stood empty, unless
// the clock tells that the board must have played it (kArrivalMs). Until
// the board has stated its fill once, it counts as full. RDS counts only
// what was sent: the board takes it slowly and the next reply soon tells.
// A reply carries nothing that names its request. A late one answers the
// request it was sent for, not the one that went out after it; counted from
// a later request, it would leave out what was sent in between and the
// engine would overfill the board. So a reply counts from the oldest request
// it may answer: counting from too early a request only leaves the larger
// fill.
// All times are milliseconds of one steady clock.
class SlotFill
{
public:
    // The board thread keeps one status request waiting at a time. A board
    // answers within a millisecond; a request whose reply has not come for
    // kCompanionMs may be lost, and one other goes out beside it. Soon, as
    // the reply to the second is counted from the first, in case it is the
    // first's late one: all that was sent between the two counts as held
    // until the board tells again, and a companion sent late would leave a
    // board that lost one reply unfilled until it runs dry.
    static constexpr qint64 kCompanionMs = 20;
    // Requests left after a reply that may have been theirs, or a request
    // and its companion both unanswered: no further request goes out until
    // the latest has waited this long, so that a late reply is never
    // counted from a later request.
    static constexpr qint64 kRequestLifeMs = 500;
    // Requests kept waiting at most; the oldest gives its place to a new one
    // after kMaxWaiting * kRequestLifeMs. The board times out long before.
    static constexpr int kMaxWaiting = 4;
    // How much later than sent a board may start on a datagram: one that
    // stood empty plays it only once it has arrived and been taken in.
    // Between replies the engine counts the board as holding at most what it
    // would hold had it played all it was sent from the moment it was sent,
    // plus this much play, so a board whose replies are lost or late is kept
    // filled from the clock. A board emulated on a busy host may take its
    // datagrams as late as a thread there is held: up to 100 ms.
    static constexpr qint64 kArrivalMs = 100;
    static constexpr int kDefaultRate = 44100;
    static constexpr int kMaxFill = 0xFFFF;

    // What the board held at the request answered before, plus what was
    // sent from then until the request just answered, and the time between
    // the two requests: the base of the consumption rates.
    struct Interval
    {
        int pcmHeld = 0;
        int rdsHeld = 0;
        double seconds = 0.0;
    };

    // 0: the board has not told yet.
    void setCapacity(int pcmFrames);
    void setPcmRate(int framesPerSecond);

    // Whether a status request may go out: none waits, or one waits alone,
    // for longer than kCompanionMs, or the latest has waited longer than
    // kRequestLifeMs (when kMaxWaiting wait, the oldest as said there).
    bool requestDue(qint64 nowMs) const;
    void noteRequest(qint64 nowMs);
    // Whether a request waits for its reply.
    bool awaitingReply() const { return waitingCount > 0; }
    // A new connection: no reply to an earlier request can come.
    void forgetRequests();
    void noteSent(int pcmFrames, int rdsWords, qint64 nowMs);
    // The interval for the rates; nothing when no earlier request was
    // answered, or when no request waits for this reply.
    std::optional<Interval> noteReply(quint16 pcmFill, quint16 rdsFill, qint64 nowMs);
    // Lowers the PCM the engine counts as held (not below empty), as if the
    // board had played it; the next reply tells again.
    void forgetPcm(int frames, qint64 nowMs);

    // Frames held now, between 0 and the capacity: the fill since the last
    // reply, or the running count plus kArrivalMs of play when that is less.
    int pcm(qint64 nowMs) const;
    // Frames the board holds now if it played what it was sent from the
    // moment it was sent, without a break (at most pcm()): what a slot's
    // need is ranked by. pcm() keeps what was sent after the request in full
    // until the next reply, up to 200 ms, as the board must not be
    // overfilled; a slot started after a reply with 70 ms would count as
    // holding them until the next one, and wait behind the slots still to
    // start while it runs dry. Before the first reply, as pcm().
    int pcmPlaying(qint64 nowMs) const;
    // Words held: the last reported fill and what was sent since its request.
    // (Nothing reported yet: what was sent.)
    int rds() const;

private:
    struct Request
    {
        qint64 at = 0;
        qint64 pcmSent = 0; // pcmTotal when the request went out
        qint64 rdsSent = 0;
    };
    struct Answered
    {
        Request request;
        int pcmFill = 0;
        int rdsFill = 0;
    };

    double played(qint64 fromMs, qint64 toMs) const;
    double heldAt(qint64 nowMs) const;
    double boundAt(qint64 nowMs) const;
    double full() const;
    double playingAt(qint64 nowMs) const;
    bool unsureExpired(qint64 nowMs) const;

    int capacity = 0;
    double rate = kDefaultRate;
    qint64 pcmTotal = 0;
    qint64 rdsTotal = 0;
    qint64 reportedAt = 0; // when the last reply came
    int pcmForgotten = 0;
    // What the board holds if it plays all it gets at once, as of playingMs:
    // set by a reply that answers the one request waiting, lowered by one
    // that may answer an earlier one.
    double playing = 0.0;
    qint64 playingMs = 0;
    // Requests without a reply, the oldest first.
    std::array<Request, kMaxWaiting> waiting{};
    int waitingCount = 0;
    // The last reply came while more than one request waited, so it may have
    // answered a later one than it was counted for: those left waiting may
    // have been answered, and the next reply may be the one before.
    bool unsure = false;
    std::optional<Answered> answered;
};
