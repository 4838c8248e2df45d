#include "board/BoardConfigFeed.h"

#include "settings/FMSettings.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"

namespace {

// The number that follows word in key ("channel.5/gain", "channel." -> 5);
// -1 when there is none.
int numberAfter(const QString& key, QLatin1String word)
{
    if (!key.startsWith(word))
        return -1;
    qsizetype end = word.size();
    while (end < key.size() && key.at(end).isDigit())
        ++end;
    bool ok = false;
    const int number = key.mid(word.size(), end - word.size()).toInt(&ok);
    return ok ? number : -1;
}

// The one source a key of word's family names ("rds.12/eon/0/af", "rds."
// -> 12); -1 for a key over several or none ("rds.1-3/ps").
int singleSourceOf(const QString& key, QLatin1String word)
{
    if (!key.startsWith(word))
        return -1;
    qsizetype end = key.indexOf(QLatin1Char('/'), word.size());
    if (end < 0)
        end = key.size();
    bool ok = false;
    const int number = QStringView(key).mid(word.size(), end - word.size()).toInt(&ok, 10);
    return ok && number >= 1 ? number : -1;
}

} // namespace

BoardConfigFeed::BoardConfigFeed(int firstProgramme, std::function<void()> offeredOne)
    : first(firstProgramme), offeredHook(std::move(offeredOne))
{
    for (int slot = 0; slot < kSlots; ++slot) {
        auto config = std::make_shared<ProgramConfig>();
        config->channel.channel = first + slot;
        config->channel.freq = ChannelConfig::defaultFrequency(first + slot);
        latest[size_t(slot)] = std::move(config);
    }
    installEventFilter(new SetHandler(this));
    collector.setInterval(kCollectMs);
    connect(&collector, &QTimer::timeout, this, &BoardConfigFeed::freeReturned);
}

BoardConfigFeed::~BoardConfigFeed()
{
    if (store)
        store->unsubscribeAll(this);
    delete offered.exchange(nullptr);
    freeReturned();
}

QStringList BoardConfigFeed::keys() const
{
    // Every channel and every source of the project is heard, and a change
    // looked up in the programmes: the sources a channel names change with
    // its keys, and a command over several channels ("channel.4-5.gain")
    // is heard once, under the instances it names.
    return {QStringLiteral("channel"), QStringLiteral("rds"),      QStringLiteral("audio"),
            QStringLiteral("tmc"),     QStringLiteral("playlist"), QStringLiteral("play")};
}

void BoardConfigFeed::setProject(QSharedPointer<FMSettings> project)
{
    if (store)
        store->unsubscribeAll(this);
    store = std::move(project);
    auto next = std::make_unique<BoardConfig>();
    next->store = store;
    // Heard before read: a change made meanwhile is read or heard, never
    // lost.
    if (store) {
        store->subscribe(keys(), this);
        for (int slot = 0; slot < kSlots; ++slot)
            latest[size_t(slot)] =
                std::make_shared<const ProgramConfig>(ProgramConfig::read(*store, first + slot));
    }
    next->programmes = latest;
    for (size_t slot = 0; slot < size_t(kSlots); ++slot) {
        next->changes[slot].parts = BoardConfig::Change::Project;
        next->playlists[slot] = std::make_unique<QStringList>(latest[slot]->files);
    }
    handOver(std::move(next));
}

void BoardConfigFeed::readAll()
{
    if (!store)
        return;
    std::array<bool, kSlots> every;
    every.fill(true);
    readAgain(every);
}

void BoardConfigFeed::notify(SetValue* event)
{
    // A value of the project left behind, still on its way.
    if (!store || (event->store != 0 && event->store != store->storeSerial()))
        return;
    const QString key = event->key.toLower();
    if (key.startsWith(QLatin1String("channel."))) {
        // The RDS text a programme sends is published under its channel
        // for the window; it is no setting of the channel.
        if (key.endsWith(QLatin1String("/rds")))
            return;
        QString prefix;
        QString rest;
        std::array<bool, kSlots> named{};
        for (int channel : Settings::parseKey(key, prefix, rest)) {
            if (channel >= first && channel < first + kSlots)
                named[size_t(channel - first)] = true;
        }
        readAgain(named);
        return;
    }
    const int playlist = numberAfter(key, QLatin1String("play."));
    if (playlist >= 0) {
        jump(playlist, event->value.toInt());
        return;
    }
    if (key.startsWith(QLatin1String("rds.")) && key.endsWith(QLatin1String("/name")))
        return;
    readAgain(slotsReaching(key));
}

// A project holds thousands of RDS sources and only the programmes' own go
// on air: a change of any other (an EON row's list worked out anew, say)
// reads no programme again. The RDS record a programme plays holds its
// linked EON rows, and a change of the source they link to is published
// under the rows' own source.
std::array<bool, BoardConfigFeed::kSlots> BoardConfigFeed::slotsReaching(const QString& key) const
{
    std::array<bool, kSlots> named;
    named.fill(true);
    const int rds = singleSourceOf(key, QLatin1String("rds."));
    const int audio = singleSourceOf(key, QLatin1String("audio."));
    if (rds < 0 && audio < 0)
        return named;
    for (int slot = 0; slot < kSlots; ++slot) {
        const ChannelConfig& channel = latest[size_t(slot)]->channel;
        named[size_t(slot)] = rds >= 0 ? channel.idrds == rds : channel.idaudio == audio;
    }
    return named;
}

void BoardConfigFeed::readAgain(const std::array<bool, kSlots>& named)
{
    auto next = std::make_unique<BoardConfig>();
    next->store = store;
    next->programmes = latest;
    bool changed = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!named[size_t(slot)])
            continue;
        auto config = std::make_shared<const ProgramConfig>(
            ProgramConfig::read(*store, first + slot, latest[size_t(slot)].get()));
        const BoardConfig::Change change = BoardConfig::difference(*latest[size_t(slot)], *config);
        if (change.parts == 0)
            continue;
        if (change.has(BoardConfig::Change::Files))
            next->playlists[size_t(slot)] = std::make_unique<QStringList>(config->files);
        next->programmes[size_t(slot)] = std::move(config);
        next->changes[size_t(slot)] = change;
        changed = true;
    }
    if (!changed)
        return;
    latest = next->programmes;
    handOver(std::move(next));
}

void BoardConfigFeed::jump(int playlistId, int index)
{
    auto next = std::make_unique<BoardConfig>();
    next->store = store;
    next->programmes = latest;
    bool any = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (latest[size_t(slot)]->playlistId != playlistId)
            continue;
        next->changes[size_t(slot)].parts = BoardConfig::Change::Jump;
        next->changes[size_t(slot)].jumpTo = index;
        any = true;
    }
    if (any)
        handOver(std::move(next));
}

// A snapshot the board thread has not taken yet is taken back and its
// changes go along in the new one: the board thread takes only the newest,
// and misses no change. The board thread only ever empties the slot, so
// between the two steps here nothing is put into it.
void BoardConfigFeed::handOver(std::unique_ptr<BoardConfig> next)
{
    freeReturned();
    if (std::unique_ptr<BoardConfig> untaken{
            offered.exchange(nullptr, std::memory_order_acquire)}) {
        next->takeChangesOf(*untaken);
        ++freed;
    }
    ++handedOut;
    offered.store(next.release(), std::memory_order_release);
    if (offeredHook)
        offeredHook();
    if (!collector.isActive())
        collector.start();
}

void BoardConfigFeed::giveBack(BoardConfig* config)
{
    BoardConfig* before = returned.load(std::memory_order_relaxed);
    do {
        config->returned = before;
    } while (!returned.compare_exchange_weak(before, config, std::memory_order_release,
                                             std::memory_order_relaxed));
}

void BoardConfigFeed::freeReturned()
{
    BoardConfig* config = returned.exchange(nullptr, std::memory_order_acquire);
    while (config) {
        BoardConfig* next = config->returned;
        delete config;
        ++freed;
        config = next;
    }
    // The one the board plays stays out.
    if (outstanding() <= 1)
        collector.stop();
}
