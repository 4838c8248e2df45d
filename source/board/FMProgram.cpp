#include "board/FMProgram.h"

#include "audio/PCMDecoder.h"
#include "board/BoardCommand.h"
#include "board/BoardLogging.h"
#include "board/FMBoard.h"
#include "settings/FMSettings.h"
#include "settings/LogRing.h"
#include "settings/MutexLocker.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"

#include <QDebug>

namespace {

constexpr int kSlots = 24;

// The number that follows marker in key ("rds.1/eon/2/ps", "/eon/" -> 2);
// -1 when there is none.
int numberAfter(const QString& key, QLatin1String marker)
{
    const qsizetype at = key.indexOf(marker);
    if (at < 0)
        return -1;
    const qsizetype start = at + marker.size();
    qsizetype end = start;
    while (end < key.size() && key.at(end).isDigit())
        ++end;
    bool ok = false;
    const int number = key.mid(start, end - start).toInt(&ok);
    return ok ? number : -1;
}

RdsDataInput::Maker& dataInputMaker()
{
    static RdsDataInput::Maker maker;
    return maker;
}

} // namespace

FMProgram::FMProgram(int number, QSharedPointer<FMSettings> settings, FMBoard* owner)
    : programme(number), slotIndex((number - 1) % kSlots), board(owner),
      decoder(std::make_unique<PCMDecoder>(number)), encoder(std::make_unique<RdsEncoder>())
{
    channel.channel = number;
    channel.freq = ChannelConfig::defaultFrequency(number);
    encoder->init();
    pcmDatagram = QByteArray(BoardDatagram::kStreamHeaderSize + kPcmPayloadBytes, '\0');
    installEventFilter(new SetHandler(this));
    if (const RdsDataInput::Maker& make = dataInputMaker())
        server = make(number, this, this);
    setConfig(settings, settings ? settings->band() : 0);
}

FMProgram::~FMProgram()
{
    if (store)
        store->unsubscribeAll(this);
    if (decoder) {
        decoder->requestStop(true);
        decoder->wait();
    }
}

void FMProgram::setBandTable(int band)
{
    bandTable = BandTable::forBand(band);
}

void FMProgram::subscribe(const QString& key)
{
    if (gathering)
        gathering->append(key);
    else if (store)
        store->subscribe(key, this);
}

void FMProgram::unsubscribe(const QString& key)
{
    if (gathering)
        gathering->removeAll(key);
    else if (store)
        store->unsubscribe(key, this);
}

void FMProgram::setConfig(QSharedPointer<FMSettings> settings, int band)
{
    if (store)
        store->unsubscribeAll(this);
    const Joining joining = readStore({this}, settings, band);
    if (!settings)
        return;
    settings->subscribe(joining.subscriptions);
    readAfterJoining(settings, joining);
}

FMProgram::Joining FMProgram::readStore(const QList<FMProgram*>& programmes,
                                        const QSharedPointer<FMSettings>& settings, int band)
{
    Joining joining;
    joining.changesRead = settings ? settings->changes() : 0;
    for (FMProgram* p : programmes) {
        p->takeStore(settings, band);
        joining.subscriptions.append({p, p->readConfig()});
    }
    return joining;
}

bool FMProgram::tryJoin(const QSharedPointer<FMSettings>& settings, const Joining& joining)
{
    if (!settings->trySubscribe(joining.subscriptions))
        return false;
    readAfterJoining(settings, joining);
    return true;
}

// A change made between a programme's reading and its subscription reached
// no one: each reads once more, now that it hears every change. Only when
// the store changed meanwhile: reading again restarts the RDS texts.
void FMProgram::readAfterJoining(const QSharedPointer<FMSettings>& settings, const Joining& joining)
{
    if (settings->changes() == joining.changesRead)
        return;
    QList<QObject*> moved;
    QList<Settings::Subscription> again;
    for (const Settings::Subscription& subscription : joining.subscriptions) {
        auto* programme = static_cast<FMProgram*>(subscription.receiver);
        const QStringList keys = programme->readConfig();
        if (keys != subscription.keys) {
            moved.append(programme);
            again.append({programme, keys});
        }
    }
    if (!moved.isEmpty()) {
        settings->unsubscribeAll(moved);
        settings->subscribe(again);
    }
}

void FMProgram::takeStore(QSharedPointer<FMSettings> settings, int band)
{
    MutexLocker locker(&mutex);
    setBandTable(band);
    if (server)
        server->setProject(settings);
    store = std::move(settings);
    pcmSent = 0;
    endFlag = false;
    pcmPending = false;
}

QStringList FMProgram::readConfig()
{
    MutexLocker locker(&mutex);
    if (!store)
        return {};
    playlistKey.clear();
    playlistReference.clear();

    QStringList keys = {QStringLiteral("play"), QStringLiteral("channel.%1").arg(programme)};
    // The playlist's key, which binding the audio source subscribes, joins
    // the others.
    gathering = &keys;
    readChannel();
    const quint8 maskBefore = encoder->streamMask();
    readRdsSource(false);
    if (encoder->streamMask() != maskBefore)
        resend = kResendTicks;
    readAudioSource();
    gathering = nullptr;

    if (channel.idaudio != 0)
        keys.append(QStringLiteral("audio.%1").arg(channel.idaudio));
    if (channel.idrds != 0)
        keys.append(QStringLiteral("rds.%1").arg(channel.idrds));
    if (tmcId != 0)
        keys.append(QStringLiteral("tmc.%1").arg(tmcId));
    resend = kResendTicks;
    return keys;
}

void FMProgram::setBand(int band)
{
    setBandTable(band);
    sendFullCommand();
}

void FMProgram::setBoardInfo(const BoardInfo& boardInfo)
{
    info = boardInfo;
    resend = kResendTicks;
    if (server)
        server->setActive(boardInfo.firmware);
}

void FMProgram::readChannel()
{
    channel = store->channel(programme);
}

// Hands the channel's RDS source (and the TMC source it names) to the
// encoder. Expects a store.
void FMProgram::readRdsSource(bool announce)
{
    const QMap<int, RDSSource> sources = store->rdsSources();
    const auto found = sources.constFind(channel.idrds);
    hasRds = channel.idrds > 0 && found != sources.cend() && found->used;
    const RDSSource source = hasRds ? *found : RDSSource();
    const int newTmc = hasRds ? int(source.tmcsi) : 0;
    if (newTmc != tmcId || !announce) {
        if (announce && tmcId != 0)
            unsubscribe(QStringLiteral("tmc.%1").arg(tmcId));
        tmcId = newTmc;
        if (announce && tmcId != 0)
            subscribe(QStringLiteral("tmc.%1").arg(tmcId));
        readTmcSource();
    }
    const quint8 maskBefore = encoder->streamMask();
    encoder->setSource(source, channel.freq);
    if (announce && encoder->streamMask() != maskBefore)
        resend = kResendTicks;
}

void FMProgram::readTmcSource()
{
    encoder->setTMCSource(tmcId != 0 ? store->tmcSource(tmcId) : TMCSource());
}

void FMProgram::readAudioSource()
{
    const QMap<int, AudioSource> sources = store->audioSources();
    const auto found = sources.constFind(channel.idaudio);
    hasAudio = channel.idaudio > 0 && found != sources.cend() && found->used;
    audio = hasAudio ? *found : AudioSource();
    if (!hasAudio || audio.type != AudioSource::File) {
        bindPlaylist(QString());
        return;
    }
    if (audio.file != playlistReference || playlistId < 0)
        bindPlaylist(audio.file);
}

void FMProgram::bindPlaylist(const QString& reference)
{
    const qsizetype dot = reference.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int number = dot >= 0 ? reference.mid(dot + 1).toInt(&ok) : 0;
    const bool isPlaylist =
        ok && reference.left(dot).compare(QLatin1String("playlist"), Qt::CaseInsensitive) == 0 &&
        store->playlists().contains(number);
    if (isPlaylist) {
        playlistId = number;
        if (!playlistKey.isEmpty())
            unsubscribe(playlistKey);
        playlistReference = reference;
        playlistKey = QStringLiteral("playlist.%1").arg(number);
        subscribe(playlistKey);
        decoder->setPlaylist(store->playlist(number));
        return;
    }
    playlistId = -1;
    if (!playlistKey.isEmpty())
        unsubscribe(playlistKey);
    playlistKey.clear();
    playlistReference = reference;
    decoder->setPlaylist(reference.isEmpty() ? QStringList() : QStringList{reference});
}

void FMProgram::notify(SetValue* event)
{
    const QString key = event->key.toLower();
    if (key.startsWith(QLatin1String("rds.")) && key.endsWith(QLatin1String("/name")))
        return;
    MutexLocker locker(&mutex);
    if (!store)
        return;
    // A value the project left behind may reach the programme after it took
    // the next one (it was on its way when the board took the project): the
    // programme plays what its store holds, never a change of another.
    if (event->store != 0 && event->store != store->storeSerial())
        return;
    if (key.endsWith(QLatin1String("/idrds"))) {
        if (channel.idrds != 0)
            unsubscribe(QStringLiteral("rds.%1").arg(channel.idrds));
        channel.idrds = event->value.toInt();
        if (channel.idrds != 0)
            subscribe(QStringLiteral("rds.%1").arg(channel.idrds));
        resend = kResendTicksRdsSource;
        onRdsKey(key, event->value);
    } else if (key.startsWith(QLatin1String("rds.")) && key.contains(QLatin1String("/eon/"))) {
        onEonKey(key);
    } else if (key.startsWith(QLatin1String("rds."))) {
        onRdsKey(key, event->value);
    } else if (key.startsWith(QLatin1String("tmc."))) {
        readTmcSource();
    } else if (key.endsWith(QLatin1String("/idaudio"))) {
        if (channel.idaudio != 0)
            unsubscribe(QStringLiteral("audio.%1").arg(channel.idaudio));
        channel.idaudio = event->value.toInt();
        if (channel.idaudio != 0)
            subscribe(QStringLiteral("audio.%1").arg(channel.idaudio));
        readAudioSource();
    } else if (key.startsWith(QLatin1String("audio"))) {
        readAudioSource();
    } else if (key.startsWith(QLatin1String("play."))) {
        const int id = numberAfter(key, QLatin1String("play."));
        if (id >= 0 && id == playlistId) {
            if (lcBoard().isDebugEnabled())
                LogRing::debug(lcBoard(), "pr%02d %s %d", programme, qPrintable(key),
                               event->value.toInt());
            decoder->jumpTo(event->value.toInt());
        }
    } else if (key.startsWith(QLatin1String("playlist."))) {
        bindPlaylist(playlistReference);
    } else if (key.startsWith(QLatin1String("channel"))) {
        onChannelKey(key, event->value);
    } else if (lcBoard().isDebugEnabled()) {
        LogRing::debug(lcBoard(), "pr%02d skip set [%s]", programme, qPrintable(key));
    }
}

void FMProgram::onRdsKey(const QString& key, const QVariant& value)
{
    // The texts are made only for a line that is written.
    if (programme == 1 && lcBoard().isInfoEnabled())
        LogRing::info(lcBoard(), "pr%02d setRDS from [%s] [%s]", programme, qPrintable(key),
                      qPrintable(value.toString()));
    readRdsSource(true);
}

// An EON change names its entry right after "/eon/"; the parts behind it
// (".../ps", ".../af") name the field, not the entry.
void FMProgram::onEonKey(const QString& key)
{
    encoder->setEONList(store->rdsSource(channel.idrds).eon, eonEntry(key));
}

int FMProgram::eonEntry(const QString& key)
{
    return numberAfter(key, QLatin1String("/eon/"));
}

void FMProgram::onChannelKey(const QString& key, const QVariant& value)
{
    const QString field = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
    // The RDS text this programme sends is published under the channel for
    // the window; it is no setting of the channel.
    if (field == QLatin1String("rds"))
        return;
    // A key of the record is taken alone, from its notification: a client
    // setting one key in a loop must not have the record read again each
    // time, nor this thread wait for the store's lock while it writes.
    const bool wasInBand = bandTable.contains(channel.freq);
    if (!FMSettings::takeChannelField(programme, field, value, channel))
        readChannel();
    if (field == QLatin1String("aof") || field == QLatin1String("att") ||
        field == QLatin1String("auto"))
        return;
    // A command to a board that is not connected would be dropped; a board
    // that connects is sent the whole record (setBoardInfo()). A client
    // setting a key in a loop must not have commands built for nobody.
    if (!board->canSend())
        return;
    if (field == QLatin1String("mute") || field == QLatin1String("volm"))
        sendCommand(BoardCommand::volumeCommand(programme, channel));
    else if (field == QLatin1String("gain"))
        sendCommand(BoardCommand::gainCommand(programme, channel));
    else if (field == QLatin1String("rate"))
        sendCommand(BoardCommand::rateCommand(programme, channel));
    else if (field == QLatin1String("freq") && wasInBand && bandTable.contains(channel.freq))
        sendCommand(BoardCommand::carrierCommand(programme, channel, info.type(), bandTable));
    else
        sendFullCommand();
}

quint8 FMProgram::rdsMask() const
{
    return hasRds ? encoder->streamMask() : 0;
}

void FMProgram::sendFullCommand()
{
    const bool offBand = channel.used && !bandTable.contains(channel.freq);
    if (offBand && !heldOffBand)
        LogRing::info(lcBoard(), "pr%02d %.3f MHz outside the band %.1f-%.1f MHz, off on air",
                      programme, channel.freq, bandTable.lower, bandTable.upper);
    heldOffBand = offBand;
    sendCommand(BoardCommand::fullCommand(programme, channel, info.type(), bandTable, rdsMask()));
}

void FMProgram::sendCommand(QByteArray datagram)
{
    board->sendPacket(datagram);
}

int FMProgram::nominalRate() const
{
    if (channel.rate == 32000 || channel.rate == 48000)
        return channel.rate;
    return 44100;
}

bool FMProgram::stopDecoder(bool clear)
{
    stopRDSServer();
    decoder->requestStop(clear);
    return decoder->isStopped();
}

bool FMProgram::isDecoderStopped() const
{
    return !decoder || decoder->isStopped();
}

void FMProgram::waitDecoder()
{
    if (decoder)
        decoder->wait();
}

void FMProgram::abandonDecoder()
{
    // Deliberately never deleted: its thread may still use it.
    static_cast<void>(decoder.release());
}

void FMProgram::stopRDSServer()
{
    if (server)
        server->stop();
}

void FMProgram::startRDSServer(unsigned port)
{
    if (server)
        server->setPort(port - 1);
}

void FMProgram::setDataInputMaker(RdsDataInput::Maker maker)
{
    dataInputMaker() = std::move(maker);
}
