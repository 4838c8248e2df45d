/*
 * Edits the audio sources, playlists and playlist files held in an FMSettings store, shown in
 * three tables with six buttons. User actions write straight into the store: clicks, cell edits,
 * type boxes, test form fields and dropped URLs. The store's notifications for audio, playlist and
 * song-info keys come back through notify(), which merges them into one queued refill that redraws
 * only the tables named. Until attach() gives a store, the buttons stay disabled and the handlers
 * return at once; attaching again drops the old store's subscriptions first. The drawing itself is
 * in FMAudioTables.cpp.
 */
#include "channels/FMAudio.h"

#include "channels/ChannelsLogging.h"
#include "ui_FMAudio.h"

#include "gui/ModalQuestions.h"
#include "gui/TypingGuard.h"
#include "gui/WheelGuard.h"
#include "settings/FMSettings.h"
#include "settings/RunTimeKeys.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"

#include <QComboBox>
#include <QDebug>
#include <QSpinBox>

#include <utility>

namespace {

// One colour for all three palette groups, so a selected row keeps the same highlight when its
// table loses focus or is disabled.
const QColor kHighlight(0x33, 0x99, 0xFF);

void setHighlight(QWidget* table)
{
    QPalette palette = table->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, kHighlight);
    table->setPalette(palette);
}

// A test form's field, or -1 where the form has none.
int fieldValue(const QWidget* form, const char* name)
{
    // Fields are found by object name; a sine form has no "secs" field, so its time reads -1 here.
    const auto* field = form->findChild<QSpinBox*>(QLatin1String(name));
    return field ? field->value() : -1;
}

// -1 for a field that is missing or holds the stored value: only what the
// user changed is written.
int changedValue(int field, int stored)
{
    // A missing field's -1 stays -1 whatever is stored. With 440 stored, a field of 440 gives -1
    // and a field of 450 gives 450.
    return field == stored ? -1 : field;
}

// The ids of the selected rows: only a name cell carries one.
QList<int> selectedIds(const QTableWidget* table)
{
    QList<int> ids;
    // A selected row yields one item per selected cell; taking column 0 only reports each row's id
    // once.
    for (const QTableWidgetItem* selected : table->selectedItems()) {
        if (selected->column() == 0)
            ids.append(selected->data(Qt::UserRole).toInt());
    }
    return ids;
}

} // namespace

FMAudio::FMAudio(QWidget* parent) : QWidget(parent), ui(new Ui::FMAudioUI)
{
    ui->setupUi(this);
    installEventFilter(new SetHandler(this));
    // The three tables have different types, so they are cast to QWidget to form one braced list.
    for (QWidget* table : {static_cast<QWidget*>(ui->sources), static_cast<QWidget*>(ui->playlists),
                           static_cast<QWidget*>(ui->files)})
        setHighlight(table);
    connectForm();
    // The buttons stay off until attach() gives a store.
    enableButtons(false);
    WheelGuard::guard(this);
}

FMAudio::~FMAudio()
{
    // Closing the window below commits an open cell editor; its change
    // must not reach a page that is half gone.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The shared store can outlive this page; dropping its subscriptions keeps it from notifying a
    // deleted object.
    if (store)
        store->unsubscribeAll(this);
    // ui is a raw pointer made with new in the constructor, so the page deletes it.
    delete ui;
    qCDebug(lcChannels, "~audio source view");
}

void FMAudio::connectForm()
{
    // addSource is overloaded; qOverload<> picks the one without arguments, which adds a source
    // with an empty file.
    connect(ui->Baddsrc, &QPushButton::clicked, this, qOverload<>(&FMAudio::addSource));
    connect(ui->Bdelsrc, &QPushButton::clicked, this, &FMAudio::delSource);
    connect(ui->Baddfile, &QPushButton::clicked, this, &FMAudio::addFiles);
    connect(ui->Bdelfile, &QPushButton::clicked, this, &FMAudio::delFiles);
    connect(ui->Baddlist, &QPushButton::clicked, this, &FMAudio::addList);
    connect(ui->Bdellist, &QPushButton::clicked, this, &FMAudio::delList);
    connect(ui->sources, &QTableWidget::itemChanged, this, &FMAudio::itemChanged);
    // Changing the current playlist row sets playlistId and redraws the file table (listChanged).
    connect(ui->playlists, &QTableWidget::currentItemChanged, this, &FMAudio::listChanged);
    connect(ui->playlists, &QTableWidget::itemChanged, this, &FMAudio::nameChanged);
    connect(ui->playlists, &SrcPList::addFilesToPlaylist, this, &FMAudio::addFilesToPlaylist);
    connect(ui->files, &SrcFiles::addFilesAt, this, &FMAudio::addFilesAt);
    connect(ui->sources, &SrcAudio::addSource, this,
            qOverload<const QString&>(&FMAudio::addSource));
    connect(ui->files, &SrcFiles::playFile, this, &FMAudio::playFile);
}

void FMAudio::enableButtons(bool on)
{
    for (QWidget* button :
         {ui->Baddsrc, ui->Bdelsrc, ui->Baddlist, ui->Bdellist, ui->Baddfile, ui->Bdelfile})
        button->setEnabled(on);
}

void FMAudio::attach(QSharedPointer<FMSettings> settings)
{
    // The old store is dropped before the new one, so it never notifies this page again.
    if (store)
        store->unsubscribeAll(this);
    store = std::move(settings);
    enableButtons(bool(store));
    if (!store)
        return;
    // Subscriptions are by key prefix; notify() sorts the keys it receives by the same prefixes.
    store->subscribe(QStringLiteral("audio"), this);
    store->subscribe(QStringLiteral("playlist"), this);
    store->subscribe(RunTimeKeys::kSongInfo, this);
    store->takeLatestStateValues(this);
    // 0 as preferred: the first playlist row becomes current.
    fillPlaylists(0);
    fillSources();
}

void FMAudio::notify(SetValue* event)
{
    if (!store)
        return;
    // Lower-cased, so the prefix tests below ignore case.
    const QString key = event->key.toLower();
    if (key.startsWith(QLatin1String("audio"))) {
        scheduleRefill(RefillSources);
    } else if (key.startsWith(QLatin1String("playlist"))) {
        // The part before the first '/' must name a playlist. For "playlist.3/items" that is
        // "playlist.3", giving 3. A key whose first part has no number after "playlist." gives 0
        // and is ignored.
        if (referencedPlaylist(key.section(QLatin1Char('/'), 0, 0)) == 0)
            return;
        // A name change redraws the sources as well, since a source that refers to a playlist
        // shows that playlist's name.
        scheduleRefill(key.endsWith(QLatin1String("name")) ? RefillSources | RefillPlaylists
                                                           : RefillPlaylists);
    } else if (key.startsWith(RunTimeKeys::kSongInfo)) {
        scheduleRefill(RefillSongs);
    }
}

void FMAudio::scheduleRefill(int what)
{
    // Read before the bits are added. A sources notification followed by a playlists one leaves
    // both bits set, with only one queued call.
    const bool scheduled = pendingRefill != 0;
    pendingRefill |= what;
    // Posted behind the notifications already waiting, so it runs in the
    // same pass, once.
    if (!scheduled)
        QMetaObject::invokeMethod(this, &FMAudio::refill, Qt::QueuedConnection);
}

void FMAudio::refill()
{
    // Cleared before any drawing, and also when there is no store. A notification raised during
    // the redraw then schedules a new refill instead of being lost.
    const int what = std::exchange(pendingRefill, 0);
    if (!store)
        return;
    // A test signal's field being typed into keeps the operator's digits.
    const TypingGuard::Hold hold(ui->sources);
    if (what & RefillSources)
        fillSources();
    // The current playlist stays selected if it still exists; otherwise the first row becomes
    // current.
    if (what & RefillPlaylists)
        fillPlaylists(playlistId);
    if (what & RefillSongs)
        showSongInfo();
}

void FMAudio::selectPlaylist(int source)
{
    if (!store)
        return;
    // Finds the row whose name cell carries the source's id; an unknown id changes nothing.
    for (int row = 0; row < ui->sources->rowCount(); ++row) {
        QTableWidgetItem* name = ui->sources->item(row, kNameColumn);
        if (!name || name->data(Qt::UserRole).toInt() != source)
            continue;
        ui->sources->setCurrentItem(name);
        const AudioSource record = store->audioSource(source);
        // Only a file source that refers to a playlist switches the playlist table to it.
        if (record.type == AudioSource::File && isPlaylistReference(record.file))
            fillPlaylists(referencedPlaylist(record.file));
        return;
    }
}

// --- sources

void FMAudio::addSource(const QString& file)
{
    if (store)
        store->setAudio(file);
}

void FMAudio::addSource()
{
    addSource(QString());
}

void FMAudio::delSource()
{
    if (!store)
        return;
    // Every selected source is removed; the current cell then moves to the table's last row.
    for (int id : selectedIds(ui->sources))
        store->removeAudio(id);
    ui->sources->setCurrentCell(ui->sources->rowCount() - 1, kNameColumn);
}

void FMAudio::itemChanged(QTableWidgetItem* item)
{
    if (!store || !item)
        return;
    // Blocked so that showFile() writing the cell does not emit itemChanged again and re-enter
    // here.
    const QSignalBlocker blocker(ui->sources);
    if (item->column() == kParameterColumn) {
        // The parameter cell keeps the full path in its data; its text shows only the file name.
        // The id comes from the same row's name cell.
        const QString file = item->data(Qt::UserRole).toString();
        store->setAudioFile(sourceId(item->row()), file);
        showFile(item, file);
    } else if (item->column() == kNameColumn) {
        store->setAudioName(item->data(Qt::UserRole).toInt(), item->text());
    }
}

// The signal does not say which box changed. The scan writes only the first row whose box differs
// from the stored type.
void FMAudio::typeChanged(int /*index*/)
{
    if (!store)
        return;
    for (int row = 0; row < ui->sources->rowCount(); ++row) {
        const auto* box = qobject_cast<QComboBox*>(ui->sources->cellWidget(row, kTypeColumn));
        if (!ui->sources->item(row, kNameColumn) || !box)
            continue;
        const int id = sourceId(row);
        if (box->currentIndex() == store->audioSource(id).type)
            continue;
        store->setAudioType(id, box->currentIndex());
        // The row is rebuilt because the type decides between a file cell and a test form. A new
        // form marks the tab order stale, so rebuildTabOrder() redoes it.
        buildSourceRow(store->audioSource(id), id, row);
        rebuildTabOrder();
        return;
    }
}

// Like typeChanged(), this finds the first row whose form differs from the store and writes only
// the changed fields. With f1 changed from 440 to 450, the call is setAudioSignal(id, 450, -1, -1,
// -1, -1).
void FMAudio::slotChanged()
{
    if (!store)
        return;
    for (int row = 0; row < ui->sources->rowCount(); ++row) {
        const QWidget* form = ui->sources->cellWidget(row, kParameterColumn);
        if (!ui->sources->item(row, kNameColumn) || !form)
            continue;
        const int id = sourceId(row);
        const AudioSource stored = store->audioSource(id);
        const int frq1 = changedValue(fieldValue(form, "f1"), stored.frq1);
        const int frq2 = changedValue(fieldValue(form, "f2"), stored.frq2);
        const int vol1 = changedValue(fieldValue(form, "v1"), stored.vol1);
        const int vol2 = changedValue(fieldValue(form, "v2"), stored.vol2);
        const int time = changedValue(fieldValue(form, "secs"), stored.time);
        if (frq1 < 0 && frq2 < 0 && vol1 < 0 && vol2 < 0 && time < 0)
            continue;
        store->setAudioSignal(id, frq1, frq2, vol1, vol2, time);
        return;
    }
}

void FMAudio::focusOut()
{
    // Connected to each form field's focusIn: entering a test field clears the table's row
    // selection.
    ui->sources->clearSelection();
}

// --- playlists

void FMAudio::addList()
{
    // The new playlist's id is passed as preferred, so it becomes the current row.
    if (store)
        fillPlaylists(store->newPlaylist());
}

void FMAudio::delList()
{
    if (!store)
        return;
    for (int id : selectedIds(ui->playlists))
        store->deletePlaylist(id);
    // Redrawn with the first row current. The setCurrentCell after it runs with signals on, so
    // listChanged makes the last row the shown playlist.
    fillPlaylists(0);
    ui->playlists->setCurrentCell(ui->playlists->rowCount() - 1, kNameColumn);
}

void FMAudio::nameChanged(QTableWidgetItem* item)
{
    // Renaming only: fillPlaylists() blocks the table's signals, so drawing never arrives here.
    if (store && item)
        store->setPlaylistName(item->data(Qt::UserRole).toInt(), item->text());
}

void FMAudio::listChanged(QTableWidgetItem* current)
{
    if (!store || !current)
        return;
    // The files added, removed or played go to this playlist.
    playlistId = current->data(Qt::UserRole).toInt();
    qCDebug(lcChannels, "aud: playlist %d", playlistId);
    fillFiles(store->playlist(playlistId));
}

// --- files

void FMAudio::addFiles()
{
    if (!store)
        return;
    const QStringList chosen = ModalQuestions::openFileNames(
        this, tr("Audio Dateien hinzufügen"), lastFile,
        tr("Audio Dateien (*.ogg *.mp3 *.wav *.flac);;Alle Dateien (*)"));
    if (chosen.isEmpty())
        return;
    // The next dialog opens at the first file chosen now.
    lastFile = chosen.constFirst();
    // Appended with row -1, where a drop passes its row. The store's resulting list redraws the
    // file table.
    const QStringList files = store->addPlaylistFiles(playlistId, -1, chosen);
    if (ui->playlists->rowCount() > 0)
        fillFiles(files);
}

void FMAudio::addFilesAt(int row, const QList<QUrl>& urls)
{
    // Files dropped on the file table go into the playlist shown.
    addFilesToPlaylist(playlistId, row, urls);
}

void FMAudio::addFilesToPlaylist(int playlist, int row, const QList<QUrl>& urls)
{
    if (!store)
        return;
    // A playlist holds file paths; any other URL would be stored as a path
    // below the current directory.
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
        else
            qCDebug(lcChannels, "not a file [%s]", qPrintable(url.toString()));
    }
    if (paths.isEmpty())
        return;
    const QStringList files = store->addPlaylistFiles(playlist, row, paths);
    // A drop on a playlist row targets that playlist; the file table is redrawn only if it shows
    // that same playlist.
    if (playlist == playlistId)
        fillFiles(files);
}

void FMAudio::delFiles()
{
    if (!store || ui->files->selectedItems().isEmpty())
        return;
    QStringList kept;
    // The store is given the files to keep, not the ones to remove: every unselected row's text.
    for (int row = 0; row < ui->files->rowCount(); ++row) {
        const QTableWidgetItem* file = ui->files->item(row, 0);
        if (file && !file->isSelected())
            kept.append(file->text());
    }
    fillFiles(store->removePlaylistFiles(playlistId, kept));
}

void FMAudio::playFile(const QString& file)
{
    if (!store)
        return;
    // indexOf finds the first match: for a file listed twice, the first position plays. Playlist
    // 2, index 3 publishes "play.2" with 3.
    const qsizetype index = store->playlist(playlistId).indexOf(file);
    if (index >= 0)
        store->publish(QStringLiteral("play.%1").arg(playlistId), int(index));
}
