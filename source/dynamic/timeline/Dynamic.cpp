// The recorder and player of the timeline.
#include "dynamic/timeline/Dynamic.h"

#include "dynamic/DynamicLogging.h"
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/DynRoll.h"

#include "gui/ModalQuestions.h"
#include "settings/FMSettings.h"
#include "settings/RunTimeKeys.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"

#include <QDebug>
#include <QMenu>

#include <algorithm>

namespace {

// Status and run-time values the boards and programmes publish all the time,
// and the AF lists the store derives itself: replaying them makes no sense.
bool isRecordable(const QString& key)
{
    // Any key starting with one of these prefixes is not recorded.
    static const QLatin1String kRunTimePrefixes[] = {
        QLatin1String("board"), RunTimeKeys::kChannelInfo, RunTimeKeys::kChannelStatus,
        RunTimeKeys::kRemoteRds, QLatin1String("modul")};
    for (QLatin1String prefix : kRunTimePrefixes) {
        if (key.startsWith(prefix))
            return false;
    }
    // The RDS text a programme sends is published under its channel; it is
    // no setting, and played back it would be an unknown key.
    const QString shown = Settings::shownKey(key);
    // Both sides go through shownKey, so the comparison is made in one form.
    if (shown.startsWith(QLatin1String("channel.")) &&
        shown.endsWith(Settings::shownKey(RunTimeKeys::kSentText)))
        return false;
    // Song info and keys ending in ".af" are not recorded either.
    return key != RunTimeKeys::kSongInfo && !key.endsWith(QLatin1String(".af"));
}

} // namespace

// The model is created first because the roll and the player are built on it; the player's due
// runs execute and its ticks run timeout.
Dynamic::Dynamic(QWidget* parent)
    : QWidget(parent), events(new DynModel(this)), roll(std::make_unique<DynRoll>(events, this)),
      player(new DynPlayer(events, this)), menu(new QMenu(this)), infoText(idleInfo())
{
    setObjectName(QStringLiteral("timeline"));
    setFocusPolicy(Qt::WheelFocus);
    // Tall enough for every line of the roll plus one pixel.
    setMinimumSize(240, roll->rowHeight() * roll->lineCount() + 1);
    connect(events, &DynModel::saveRoll, this, &Dynamic::onSave);
    connect(events, &DynModel::setExec, this, &Dynamic::execChanged);
    menu->setObjectName(QStringLiteral("timelineMenu"));
    connect(menu->addAction(QIcon(QStringLiteral(":/icons/delete.png")), tr("Events löschen")),
            &QAction::triggered, this, &Dynamic::onDelete);
    connect(player, &DynPlayer::ticked, this, &Dynamic::timeout);
    connect(player, &DynPlayer::due, this, &Dynamic::execute);
    installEventFilter(new SetHandler(this));
}

QString Dynamic::idleInfo()
{
    return QStringLiteral("click + on left to expand rows, click event to select");
}

Dynamic::~Dynamic()
{
    qCDebug(lcDynamic, "~dynamic");
    if (store)
        store->unsubscribeAll(this);
    store.reset();
}

// Drops the old store's subscriptions before replacing it; with no new store the timeline stays
// unloaded.
void Dynamic::setSettings(QSharedPointer<FMSettings> settings)
{
    if (store)
        store->unsubscribeAll(this);
    store = std::move(settings);
    if (!store)
        return;
    loadRoll();
    store->subscribe(QStringLiteral("*"), this);
    store->takeLatestStateValues(this);
}

void Dynamic::setClock(Clock source)
{
    player->setClock(std::move(source));
}

bool Dynamic::playing() const
{
    return player->playing();
}

// After a load, the first notification of any kind starts playback if the roll has rows, and
// autoplay stays off from then on.
void Dynamic::notify(SetValue* event)
{
    if (autoplay) {
        autoplay = false;
        // The streamed run-time values are never recorded; only the first
        // notification of any kind mattered.
        if (store)
            store->skipRunTimeValues(this);
        if (events->rowCount() > 0)
            onPlay();
    }
    // Most notifications are run-time values while nothing records: no text
    // work for them.
    if (!record)
        return;
    // Keys are lowercased with '/' turned into '.', so both spellings of a key record as one.
    const QString key = event->key.toLower().replace(QLatin1Char('/'), QLatin1Char('.'));
    if (!isRecordable(key))
        return;
    // While playing this is the clock's time; while held, the cursor's.
    const quint32 time = player->recordTime();
    Event recorded(time, key + QLatin1Char(' ') + event->value.toString());
    // Placed past the last line until buildRows gives the event its real line.
    recorded.line = quint16(roll->lineCount());
    recorded.classify();
    qCInfo(lcDynamic, "dyn: rec %6u %s", time, qPrintable(recorded.command));
    // Recording past the end stretches the roll, clamped to INT_MAX.
    roll->setLength(std::max(roll->length(), int(std::min<quint32>(time, INT_MAX))));
    // Goes through the player so it does not run this row again in the current pass.
    player->insertRecorded(recorded);
    update();
}

// The command is "key value", split at the first blank, so the value may itself contain blanks.
void Dynamic::execute(Event event)
{
    const qsizetype blank = event.command.indexOf(QLatin1Char(' '));
    infoText = event.command;
    qCInfo(lcDynamic, "dyn: exec %5u %s", event.time, qPrintable(event.command));
    // A command edited down to one word has no value to set: running it
    // would write its own text into the key it names.
    if (!store || blank < 0)
        return;
    store->set(event.command.left(blank), event.command.mid(blank + 1), true, this);
}

// While playing, reaching the end restarts the pass under repeat or stops and reports pause. While
// recording, the cursor runs on past the end.
void Dynamic::timeout()
{
    const quint32 before = player->cursor();
    const QString infoBefore = infoText;
    player->advance(record, roll->length());
    if (player->cursor() >= quint32(roll->length()) && !record) {
        if (repeat) {
            player->restartPass();
        } else {
            player->stop();
            emit setPause(true);
        }
    }
    const quint32 position = player->cursor();
    // Clamped so the int signal never turns negative.
    emit msTime(int(std::min<quint32>(position, INT_MAX)));
    // A tick moves the cursor; the rest of the roll stays as drawn.
    QWidget::update(roll->cursorStrip(before));
    QWidget::update(roll->cursorStrip(position));
    // The text of the event run sits on the second line; its descenders
    // reach into the third.
    if (infoText != infoBefore)
        QWidget::update(QRect(0, 0, width(), 3 * roll->rowHeight()));
}

void Dynamic::endRecording()
{
    // Ending a recording stores the roll once, which also rebuilds its rows and length.
    if (!record)
        return;
    record = false;
    storeRoll();
}

void Dynamic::onPlay()
{
    qCInfo(lcDynamic, "dyn: play %5u", player->cursor());
    endRecording();
    // At or past the end without repeat, the player is not started and pause is reported instead.
    if (player->cursor() < quint32(roll->length()) || repeat) {
        emit setPlay(true);
        player->play();
    } else {
        emit setPause(true);
    }
}

void Dynamic::onPause()
{
    qCInfo(lcDynamic, "dyn: pause %4u", player->cursor());
    endRecording();
    player->stop();
    update();
}

// Records at the held cursor, so every change until play starts gets the same time.
void Dynamic::onRecNow()
{
    qCInfo(lcDynamic, "dyn: stay %5u", player->cursor());
    record = true;
    player->holdAtCursor();
    update();
}

void Dynamic::onRecord()
{
    qCInfo(lcDynamic, "dyn: reco %5u", player->cursor());
    // Records while the roll plays from the cursor.
    record = true;
    player->play();
}

void Dynamic::onRepeat(bool on)
{
    // Saved to the store at once, along with the expanded groups.
    repeat = on;
    if (store)
        store->eventOption(rollKey, expanded, repeat);
}

void Dynamic::onClear()
{
    // With a selection, only the selection is offered for deletion; otherwise everything is, and
    // the emptied roll is stored.
    const int count = int(events->selection().size());
    if (count > 0) {
        const auto answer =
            ModalQuestions::ask(this, QMessageBox::Warning, tr("Selektierte Events löschen?"),
                                tr("Sollen die %1 ausgewählten Events gelöscht werden?").arg(count),
                                QMessageBox::Yes | QMessageBox::Abort);
        if (answer == QMessageBox::Yes)
            events->removeSelected();
        return;
    }
    const auto answer = ModalQuestions::ask(this, QMessageBox::Warning, tr("Alle Events löschen?"),
                                            tr("Sollen alle Events gelöscht werden? "),
                                            QMessageBox::Yes | QMessageBox::Abort);
    if (answer != QMessageBox::Yes)
        return;
    events->removeAll();
    storeRoll();
}

void Dynamic::onDelete()
{
    events->removeSelected();
}

void Dynamic::onSave()
{
    storeRoll();
}

void Dynamic::onTime(int ms)
{
    // Ignored while announcing; any other manual time also resets navIndex.
    if (announcing)
        return;
    // A negative time becomes 0.
    const quint32 time = quint32(std::max(0, ms));
    navIndex = -1;
    // The time box echoes every tick: the cursor is already drawn there.
    if (time == player->cursor())
        return;
    player->placeCursor(time);
    update();
}

void Dynamic::execChanged(int row, Event& event)
{
    qCInfo(lcDynamic, "dyn: exec change %d %u %s", row, event.time, qPrintable(event.command));
    // Writes the edited event to the store under its row index, then rebuilds the rows because an
    // edited key may move it to another line.
    if (store)
        store->setEvent(quint32(row), rollKey, event);
    buildRows();
    update();
}

void Dynamic::loadRoll()
{
    expanded.clear();
    // Arms the autoplay that notify acts on.
    autoplay = true;
    // Until the first notification, whatever it is, starts the player.
    if (store)
        store->takeLatestStateValues(this);
    record = false;
    repeat = false;
    if (store)
        events->setRoll(store->events(rollKey, expanded, repeat));
    // The player forgets its next row and the pass before the cursor goes back to 0.
    player->unload();
    emit setPause(true);
    emit setRepeat(repeat);
    player->placeCursor(0);
    // Takes the length from the model first; buildRows may then stretch it to the last event.
    roll->setLength(events->rollLength());
    buildRows();
    update();
}

void Dynamic::storeRoll()
{
    // Without a store, neither length nor rows are refreshed.
    if (!store)
        return;
    qCInfo(lcDynamic, "dyn: save roll");
    store->setRoll(rollKey, events->roll(), expanded, repeat);
    roll->setLength(events->rollLength());
    buildRows();
    update();
}

int Dynamic::rollLength() const
{
    return roll->length();
}

int Dynamic::rowCount() const
{
    return roll->lineCount();
}

QString Dynamic::rowLabel(int line) const
{
    return roll->row(line).label;
}

int Dynamic::rowHeight() const
{
    return roll->rowHeight();
}

int Dynamic::squareWidth() const
{
    return roll->squareWidth();
}

int Dynamic::xOf(quint32 time) const
{
    return roll->xOf(time);
}

QString Dynamic::rowInfo(int line) const
{
    return roll->rowInfo(line);
}

void Dynamic::buildRows()
{
    roll->buildRows(expanded);
    // The widget's minimum height follows the new line count.
    setMinimumHeight(roll->lineCount() * roll->rowHeight() + 1);
}

int Dynamic::tickStep(int rollLength, int labels)
{
    return DynRoll::tickStep(rollLength, labels);
}

QString Dynamic::squareMark(int number)
{
    return DynRoll::squareMark(number);
}

QFont Dynamic::rollFont()
{
    return DynRoll::font();
}

void Dynamic::paintRoll(QPaintDevice& target, const QFont& font)
{
    roll->paint(target, font, record);
}

void Dynamic::update()
{
    // Invalidates the cached image so the whole roll is drawn anew; timeout instead repaints only
    // the cursor strips and keeps the cache.
    roll->invalidate();
    QWidget::update();
}
