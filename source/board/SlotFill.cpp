#include "board/SlotFill.h"

#include <algorithm>
#include <cmath>

void SlotFill::setCapacity(int pcmFrames)
{
    capacity = std::clamp(pcmFrames, 0, kMaxFill);
}

void SlotFill::setPcmRate(int framesPerSecond)
{
    rate = std::max(0, framesPerSecond);
}

double SlotFill::played(qint64 fromMs, qint64 toMs) const
{
    return rate * double(std::max<qint64>(0, toMs - fromMs)) / 1000.0;
}

double SlotFill::full() const
{
    return capacity > 0 ? capacity : kMaxFill;
}

// The board plays no more than it held at its reply: PCM sent after the
// request may still be on its way, and a board that stood empty starts on
// it only when it arrives.
double SlotFill::heldAt(qint64 nowMs) const
{
    if (!answered)
        return std::max(0.0, full() - pcmForgotten);
    const double stated = std::max(0.0, answered->pcmFill - played(reportedAt, nowMs));
    const double sent = double(pcmTotal - answered->request.pcmSent);
    return std::clamp(stated + sent - pcmForgotten, 0.0, full());
}

// Left waiting after an unsure reply and waited out: most likely that reply
// was theirs, and a request going out beside them would take their place in
// every count that follows.
bool SlotFill::unsureExpired(qint64 nowMs) const
{
    return unsure && waitingCount > 0 &&
           nowMs - waiting[size_t(waitingCount - 1)].at > kRequestLifeMs;
}

bool SlotFill::requestDue(qint64 nowMs) const
{
    if (waitingCount == 0)
        return true;
    const qint64 waited = nowMs - waiting[size_t(waitingCount - 1)].at;
    if (unsure)
        return waited > kRequestLifeMs;
    // One companion; more would only wait beside it for a board that lags.
    if (waitingCount == 1)
        return waited > kCompanionMs;
    if (waitingCount < kMaxWaiting)
        return waited > kRequestLifeMs;
    // The next request takes the oldest one's place: only once its reply
    // cannot come any more.
    return nowMs - waiting[0].at > kMaxWaiting * kRequestLifeMs;
}

void SlotFill::noteRequest(qint64 nowMs)
{
    if (unsureExpired(nowMs)) {
        waitingCount = 0;
        unsure = false;
    }
    if (waitingCount == kMaxWaiting) {
        std::move(waiting.begin() + 1, waiting.end(), waiting.begin());
        --waitingCount;
    }
    waiting[size_t(waitingCount++)] = Request{nowMs, pcmTotal, rdsTotal};
}

void SlotFill::forgetRequests()
{
    waitingCount = 0;
    unsure = false;
}

void SlotFill::noteSent(int pcmFrames, int rdsWords, qint64 nowMs)
{
    playing = playingAt(nowMs) + std::max(0, pcmFrames);
    playingMs = nowMs;
    pcmTotal += std::max(0, pcmFrames);
    rdsTotal += std::max(0, rdsWords);
}

// The board read the request somewhere between sending it and now. Taking
// the stated fill as the fill of now keeps the engine from sending into a
// board that answered late; the price is a refill short by what the board
// played while the reply was on its way.
std::optional<SlotFill::Interval> SlotFill::noteReply(quint16 pcmFill, quint16 rdsFill,
                                                      qint64 nowMs)
{
    // A reply nobody waits for tells a fill without its moment.
    if (waitingCount == 0)
        return std::nullopt;
    Request request = waiting[0];
    // After an unsure reply this one may answer the request that reply was
    // counted for, should the board's replies come out of order.
    if (unsure && answered && answered->request.at < request.at)
        request = answered->request;
    const bool sure = !unsure && waitingCount == 1;
    unsure = waitingCount > 1;
    std::move(waiting.begin() + 1, waiting.begin() + waitingCount, waiting.begin());
    --waitingCount;
    reportedAt = nowMs;
    pcmForgotten = 0;

    std::optional<Interval> interval;
    if (answered && request.at > answered->request.at) {
        const Request& before = answered->request;
        interval = Interval{answered->pcmFill + int(request.pcmSent - before.pcmSent),
                            answered->rdsFill + int(request.rdsSent - before.rdsSent),
                            double(request.at - before.at) / 1000.0};
    }
    const bool first = !answered;
    answered = Answered{request, pcmFill, rdsFill};
    // The board's word bounds the running count from above. A reply that
    // answers the one request waiting also sets it anew, so the count
    // follows a board that plays slower than its nominal rate; one that may
    // answer an earlier request than its own only lowers it.
    playing = first || sure ? heldAt(nowMs) : std::min(playingAt(nowMs), heldAt(nowMs));
    playingMs = nowMs;
    return interval;
}

void SlotFill::forgetPcm(int frames, qint64 nowMs)
{
    playing = std::max(0.0, playingAt(nowMs) - std::max(0, frames));
    playingMs = nowMs;
    pcmForgotten += int(std::min<double>(std::max(0, frames), heldAt(nowMs)));
}

// What was sent after the request counts in full until the next reply, as
// a board that stood empty plays it only once it arrives; when no reply
// comes for longer than the stated fill lasts, that would count the board
// full while it plays out. The running count plays all that was sent from
// the moment it was sent, so it lacks at most what a board that stood empty
// did not play while datagrams were on their way: kArrivalMs of play.
double SlotFill::boundAt(qint64 nowMs) const
{
    const double held = heldAt(nowMs);
    if (!answered)
        return held;
    return std::min(held, playingAt(nowMs) + rate * double(kArrivalMs) / 1000.0);
}

int SlotFill::pcm(qint64 nowMs) const
{
    // Rounded up: a frame too many held costs nothing, one too few may
    // overflow the board.
    return int(std::ceil(boundAt(nowMs)));
}

double SlotFill::playingAt(qint64 nowMs) const
{
    return std::max(0.0, playing - played(playingMs, nowMs));
}

int SlotFill::pcmPlaying(qint64 nowMs) const
{
    if (!answered)
        return pcm(nowMs);
    return int(std::ceil(std::min(playingAt(nowMs), heldAt(nowMs))));
}

int SlotFill::rds() const
{
    if (!answered)
        return int(std::min<qint64>(rdsTotal, kMaxFill));
    const qint64 since = rdsTotal - answered->request.rdsSent;
    return int(std::min<qint64>(answered->rdsFill + since, kMaxFill));
}
