// The command interpreter of the control server. Scripts read these replies,
// so every text here is part of the protocol.
#include "remote/FMServer.h"

#include "remote/FileWait.h"
#include "remote/RemoteCommand.h"
#include "remote/RemoteLogging.h"
#include "settings/FMSettings.h"
#include "settings/KeyCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The reply to any command that execute does not recognise, so a client that sends an unknown word
// is answered with this list.
const QString kCommandList =
    QStringLiteral("commands: REG UNR GET SET ADD DEL NEW LOAD SAVE CD DIR LIST HELP VER");
// Both texts are appended to a command name, giving replies such as "GET error: no project loaded"
// or "NEW error: not available".
const QString kNoProject = QStringLiteral(" error: no project loaded");
const QString kNoHandler = QStringLiteral(" error: not available");
// The name filter LIST uses when it reached a folder and the client gave no pattern of its own.
const QString kDefaultFilter = QStringLiteral("*.fm");

// The argument of these commands is a path or a name pattern, which execute passes on as typed
// instead of putting it through Settings::normalizeKey.
bool isFileCommand(const QString& command)
{
    static const QStringList kFileCommands{
        QStringLiteral("DIR"), QStringLiteral("LIST"), QStringLiteral("LS"),  QStringLiteral("CD"),
        QStringLiteral("NEW"), QStringLiteral("LOAD"), QStringLiteral("SAVE")};
    return kFileCommands.contains(command);
}

// A channel beyond the last one ("channel.97"); a wild "channel.*" names
// every channel.
bool namesNoChannel(const QString& key)
{
    QString prefix;
    QString rest;
    // Instance 0 is taken out before the check, so only the remaining numbers decide whether the
    // key names a channel that does not exist.
    QList<int> instances = Settings::parseKey(key, prefix, rest);
    instances.removeAll(0);
    return !FMSettings::channelInstancesExist(prefix, instances);
}

// A key whose instance list names no instance, as GET lists it: an item
// that is no number reads as 0 ("nosuch.key" is "nosuch.0"), a range stays
// as written.
QString listedForm(const QString& storedKey)
{
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return storedKey;
    // The instance list runs from the first dot to the first slash after it, or to the end. For
    // example, "channel.97,x/freq" becomes "channel.97,0/freq", while "channel.2-5/freq" stays as
    // it is.
    qsizetype slash = storedKey.indexOf(QLatin1Char('/'), dot);
    if (slash < 0)
        slash = storedKey.size();
    QStringList items = storedKey.mid(dot + 1, slash - dot - 1).split(QLatin1Char(','));
    for (QString& item : items) {
        if (!item.contains(QLatin1Char('-')))
            item = QString::number(item.toInt());
    }
    return storedKey.left(dot + 1) + items.join(QLatin1Char(',')) + storedKey.mid(slash);
}

// The result of a FileWait worker, handed back to the GUI thread: the absolute folder, whether
// QDir::cd reached the target, and for LIST one "dir " or "file " line per entry.
struct Listing
{
    QString path;
    bool changed = false;
    QStringList lines;
};

} // namespace

// Runs one line of the client. The command selects a handler, and each handler sends its own
// replies through sendLine to the current client.
void FMServer::execute(const QString& line)
{
    const RemoteCommand parsed = RemoteCommand::parse(line);
    const QString& command = parsed.command;
    // Key commands get the argument in normalized form, so every handler compares and stores keys
    // in that one form.
    const QString argument =
        isFileCommand(command) ? parsed.argument : Settings::normalizeKey(parsed.argument);
    const QString& value = parsed.value;

    // A blank line gets no reply at all.
    if (command.isEmpty())
        return;
    // Commands are compared exactly against the texts below. The names AIR, LS, UNREG and "?" are
    // accepted as well.
    if (command == QLatin1String("SET"))
        doSet(argument, value);
    else if (command == QLatin1String("VER"))
        sendInfo();
    else if (command == QLatin1String("AIR"))
        sendLine(airKey);
    else if (command == QLatin1String("GET"))
        doGet(argument);
    else if (command == QLatin1String("REG"))
        doReg(argument);
    else if (command == QLatin1String("UNR") || command == QLatin1String("UNREG"))
        doUnregister(argument);
    else if (command == QLatin1String("ADD"))
        doAdd(argument, value);
    else if (command == QLatin1String("DEL"))
        doDel(argument);
    else if (command == QLatin1String("HELP") || command == QLatin1String("?"))
        doHelp(argument);
    else if (command == QLatin1String("NEW"))
        doNew(argument);
    else if (command == QLatin1String("LOAD"))
        doLoad(argument);
    else if (command == QLatin1String("SAVE"))
        doSave(argument);
    else if (command == QLatin1String("CD"))
        doCd(argument);
    else if (command == QLatin1String("LIST") || command == QLatin1String("LS") ||
             command == QLatin1String("DIR"))
        doList(argument, value);
    else
        sendLine(kCommandList);
}

// The main window hands the server a store before it listens, but it may
// take it away again while a client stays connected.
bool FMServer::needProject(const QString& command)
{
    // True when a store is set. Otherwise the reply is the command name followed by kNoProject,
    // and false is returned.
    if (settings)
        return true;
    sendLine(command + kNoProject);
    return false;
}

bool FMServer::mayChange(const QString& command)
{
    if (changesHeld.isEmpty())
        return true;
    // The reason given to holdChanges is sent as the error text, for example "SET error: "
    // followed by that reason.
    sendLine(command + QStringLiteral(" error: ") + changesHeld);
    return false;
}

QString FMServer::filePath(const QString& name) const
{
    // A relative name is taken from the server's folder (currentDir, moved by CD), not from the
    // process's working directory.
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(currentDir).filePath(name);
}

void FMServer::doSet(const QString& key, const QString& value)
{
    // rdslog is no key of the store. It sets the form that notify uses for pushed RDS log lines,
    // so it works without a project.
    if (key == QLatin1String("rdslog")) {
        rdsLogFormat.set(value);
        sendLine(QStringLiteral("SET ok: rdslog = ") + value);
        return;
    }
    // Band and attenuation go through setBoard, which refuses a value the board cannot take
    // instead of storing it.
    if (key == QLatin1String("board.band") || key == QLatin1String("board.attn")) {
        setBoard(key, value);
        return;
    }
    // Any key that starts with "modul.off" or "modul.on" switches the air state through a signal.
    // These are answered without "ok:" and need no project.
    if (key.startsWith(QLatin1String("modul.off"))) {
        emit setOnAir(false);
        sendLine(QStringLiteral("SET modul.offline"));
        return;
    }
    if (key.startsWith(QLatin1String("modul.on"))) {
        emit setOnAir(true);
        sendLine(QStringLiteral("SET modul.onair"));
        return;
    }
    if (key.isEmpty()) {
        sendLine(QStringLiteral("set key value example: SET channel.1.freq 95.8"));
        return;
    }
    // The empty value is refused here, before the project check, so this reply comes even when no
    // project is open.
    if (value.isEmpty()) {
        sendLine(QStringLiteral("SET error: missing data value"));
        return;
    }
    if (!needProject(QStringLiteral("SET")) || !mayChange(QStringLiteral("SET")))
        return;
    QVariant written;
    // The reply shows the value as written back in written, which may differ from the text the
    // client sent.
    const int code = settings->set(key, value, true, nullptr, &written);
    // Only a real change waits for the file. An Unchanged result is answered ok as well but is not
    // remembered as unstored.
    if (code == FMSettings::NoError)
        rememberUnstored(QStringLiteral("SET"), Settings::shownKey(key));
    if (code == FMSettings::NoError || code == FMSettings::Unchanged)
        sendLine(QStringLiteral("SET ok: ") + Settings::shownKey(key) + QStringLiteral(" = ") +
                 written.toString());
    else
        sendLine(QStringLiteral("SET error: ") + settings->errorText(code));
}

void FMServer::rememberUnstored(const QString& command, const QString& shownKey)
{
    // Each entry is the start of the reply it would later become, e.g. "SET error:
    // channel.1.freq". A key set a hundred times is listed only once.
    const QString entry = command + QStringLiteral(" error: ") + shownKey;
    if (unstoredKeys.contains(entry))
        return;
    // Past kUnstoredKeysShown entries only the count grows, so the contains() scan above never
    // covers more than 64 entries.
    if (unstoredKeys.size() < kUnstoredKeysShown)
        unstoredKeys.append(entry);
    else
        ++unstoredMore;
}

// The changes of a client that is gone are not told to the next one.
void FMServer::forgetUnstored()
{
    // Only a count is logged. The entries themselves are dropped unsent.
    if (!unstoredKeys.isEmpty())
        qCInfo(lcRemote, "net: %lld changes of a client that left not yet on disk",
               qlonglong(unstoredKeys.size() + unstoredMore));
    unstoredKeys.clear();
    unstoredMore = 0;
}

void FMServer::onProjectWritten(bool complete)
{
    // Both lists are emptied on every write, whether it succeeded or failed, so a failure reports
    // only the changes made since the previous write.
    const QStringList entries = std::exchange(unstoredKeys, {});
    const int more = std::exchange(unstoredMore, 0);
    // A complete write, nothing pending, or no store: no line is sent.
    if (complete || entries.isEmpty() || !settings)
        return;
    const QString reason = settings->writeError();
    // Each pending change gets its own line, e.g. "SET error: channel.1.freq not stored: "
    // followed by the store's writeError text.
    for (const QString& entry : entries)
        sendLine(entry + QStringLiteral(" not stored: ") + reason);
    // The changes that were only counted are summed up in one line under SET, even when some of
    // them were ADD or DEL.
    if (more > 0)
        sendLine(QStringLiteral("SET error: %1 more changes not stored: ").arg(more) + reason);
}

void FMServer::reportUnstored(const QString& command, const QString& argument,
                              const QString& reason)
{
    // Uses the same form as onProjectWritten, e.g. "CD error: <argument> not stored: <reason>",
    // and goes to the client served now.
    sendLine(command + QStringLiteral(" error: ") + argument + QStringLiteral(" not stored: ") +
             reason);
}

// A band or attenuation the board has no setting for is refused, not
// clamped behind an ok.
void FMServer::setBoard(const QString& key, const QString& value)
{
    if (!needProject(QStringLiteral("SET")) || !mayChange(QStringLiteral("SET")))
        return;
    int parsed = 0;
    // readInteger checks the text against the key and yields the number. Any code other than
    // NoError is answered with its error text and nothing is changed.
    const int code = settings->readInteger(key, value, parsed);
    if (code != FMSettings::NoError) {
        sendLine(QStringLiteral("SET error: ") + settings->errorText(code));
        return;
    }
    const bool isBand = key == QLatin1String("board.band");
    // setBandAttn takes both values, so the one not being set is read from the store and passed
    // back unchanged.
    int band = isBand ? parsed : settings->band();
    int attenuation = isBand ? settings->attenuation() : parsed;
    // The store's change counter tells whether setBandAttn actually changed anything. Setting the
    // band it already has is answered ok but not remembered as waiting for the file.
    const quint64 before = settings->changes();
    settings->setBandAttn(band, attenuation);
    if (settings->changes() != before)
        rememberUnstored(QStringLiteral("SET"), key);
    emit onBand();
    // onBand is emitted and ok is sent even when nothing changed. The reply shows the parsed
    // number, not the text the client sent.
    sendLine(QStringLiteral("SET ok: ") + key + QStringLiteral(" = ") + QString::number(parsed));
}

void FMServer::doGet(const QString& key)
{
    // airKey is the last "modul..." key that notify saw, and "modul.unknown" until one has come.
    if (key == QLatin1String("modul")) {
        sendLine(airKey);
        return;
    }
    if (key.startsWith(QLatin1String("modul.inf")) || key.startsWith(QLatin1String("modul.ver"))) {
        sendInfo();
        return;
    }
    if (key.isEmpty()) {
        sendLine(QStringLiteral("get key example: GET channel.1.freq"));
        return;
    }
    // The short forms "band" and "attn" are taken here, before the project check.
    const bool band = key == QLatin1String("board.band") || key == QLatin1String("band");
    const bool attn = key == QLatin1String("board.attn") || key == QLatin1String("attn");
    if (!needProject(QStringLiteral("GET")))
        return;
    if (band) {
        sendLine(QStringLiteral("board.band ") + QString::number(settings->band()));
        return;
    }
    if (attn) {
        sendLine(QStringLiteral("board.attn ") + QString::number(settings->attenuation()));
        return;
    }
    // The board's values have no instance list for the walk below.
    if (key.startsWith(QLatin1String("board."))) {
        // A single direct lookup: the key is sent with its value, or "no key" if the store has
        // none.
        const QVariant value = settings->get(key);
        if (value.isValid())
            sendLine(key, value);
        else
            sendLine(QStringLiteral("GET error: no key ") + key);
        return;
    }

    // Trailing "*", "." and "/" are cut off, so "channel.*", "channel." and "channel" all list the
    // whole family.
    QString path = key;
    while (path.endsWith(QLatin1Char('*')) || path.endsWith(QLatin1Char('.')) ||
           path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString prefix;
    QString rest;
    // parseKey keeps ranges within the instance numbers that exist; a list
    // that SET refuses ("channel.-1", "channel.1,0") is read by no one.
    const QString stored = Settings::normalizeKey(path);
    QString storedPrefix;
    QString storedRest;
    const QList<int> named = Settings::parseKey(stored, storedPrefix, storedRest);
    // A key whose instance list KeyCommands rejects, or that names any instance below 1, gets the
    // same "no key" reply as a missing key. The key is shown in listedForm.
    if (!named.isEmpty() &&
        (!KeyCommands::instanceListValid(stored) ||
         std::any_of(named.cbegin(), named.cend(), [](int i) { return i < 1; }))) {
        sendLine(QStringLiteral("GET error: no key ") + listedForm(stored));
        return;
    }
    // The path as the client wrote it is expanded: without instances it is listed once, and
    // otherwise once per instance, as prefix + number + rest.
    const QList<int> instances = Settings::parseKey(path, prefix, rest);
    if (instances.isEmpty()) {
        listKeys(path);
        return;
    }
    for (int instance : instances)
        listKeys(prefix + QString::number(instance) + rest);
}

// A family path ("channel") lists its groups; those are opened one level so
// that GET channel.* shows every key of every channel.
void FMServer::listKeys(const QString& path)
{
    // The keys the store knows under path. If there are none, the path is reported as missing.
    const QStringList keys = settings->knownKeys(path);
    if (keys.isEmpty()) {
        // The path as listed, in the store's form ("channel.99/freq").
        sendLine(QStringLiteral("GET error: no key ") + path);
        return;
    }
    for (const QString& key : keys) {
        const QVariant value = settings->get(key);
        // A key that has no value and is not the path itself is taken as a group and opened one
        // level. Groups found below it are sent as they are, not opened further.
        const QStringList below =
            value.isValid() || key == path ? QStringList() : settings->knownKeys(key);
        // A key with nothing below it, or only itself below it, is sent once. sendLine sends the
        // bare key when the value is invalid.
        if (below.isEmpty() || below == QStringList{key}) {
            sendLine(key, value);
            continue;
        }
        for (const QString& inner : below)
            sendLine(inner, settings->get(inner));
    }
}

void FMServer::doReg(const QString& key)
{
    if (key.isEmpty()) {
        sendLine(QStringLiteral("register key example: REG channel.1"));
        return;
    }
    if (!needProject(QStringLiteral("REG")))
        return;
    // The bound counts every entry in registered, the default registrations included, across all
    // clients.
    if (registered.size() >= kMaxRegistrations) {
        sendLine(QStringLiteral("REG error: too many registrations (%1)").arg(kMaxRegistrations));
        return;
    }
    // A key that names a channel beyond the last one is refused before any subscription is made.
    if (namesNoChannel(key)) {
        // No command ran: nothing a SET before it refused belongs here.
        sendLine(QStringLiteral("REG error: ") + KeyRefusal().text(FMSettings::UnknownKey));
        return;
    }
    // subscribe returning false is reported as a key that is already registered.
    if (!settings->subscribe(key, this)) {
        sendLine(QStringLiteral("REG error: key is already registered"));
        return;
    }
    // The shown form is kept, and setProject subscribes from this list again when a new store
    // arrives.
    registered.append(Settings::shownKey(key));
    sendLine(QStringLiteral("REG ok: ") + Settings::shownKey(key));
}

void FMServer::doUnregister(const QString& key)
{
    if (key.isEmpty()) {
        sendLine(QStringLiteral("unregister key example: UNR channel.1"));
        return;
    }
    if (!needProject(QStringLiteral("UNR")))
        return;
    // unsubscribe returning false is reported as a key that is not registered.
    if (!settings->unsubscribe(key, this)) {
        sendLine(QStringLiteral("UNR error: key is not registered"));
        return;
    }
    sendLine(QStringLiteral("UNR ok: ") + Settings::shownKey(key));
    // All copies of the shown form are removed, so unregistering a default registration also takes
    // it off the list used by later projects.
    registered.removeAll(Settings::shownKey(key));
}

void FMServer::doAdd(const QString& key, const QString& value)
{
    if (key.isEmpty()) {
        sendLine(QStringLiteral("add list item example: ADD tmc.1 4 5 6 7]"));
        return;
    }
    if (!needProject(QStringLiteral("ADD")) || !mayChange(QStringLiteral("ADD")))
        return;
    // Only a NoError result is remembered as waiting for the file. Other codes are answered with
    // the key and the store's error text.
    const int code = settings->add(key, value);
    if (code == FMSettings::NoError) {
        rememberUnstored(QStringLiteral("ADD"), Settings::shownKey(key));
        sendLine(QStringLiteral("ADD ok: ") + Settings::shownKey(key));
    } else {
        sendLine(QStringLiteral("ADD error: ") + Settings::shownKey(key) + QLatin1Char(' ') +
                 settings->errorText(code));
    }
}

void FMServer::doDel(const QString& key)
{
    if (key.isEmpty()) {
        sendLine(QStringLiteral("delete list.item example: DEL rds.1.eon.1 DEL tmc.1.*"));
        return;
    }
    if (!needProject(QStringLiteral("DEL")) || !mayChange(QStringLiteral("DEL")))
        return;
    // Deletion follows the same rule as ADD: only NoError is remembered as unstored, and every
    // other code is reported with the key.
    const int code = settings->del(key);
    if (code == FMSettings::NoError) {
        rememberUnstored(QStringLiteral("DEL"), Settings::shownKey(key));
        sendLine(QStringLiteral("DEL ok: ") + Settings::shownKey(key));
    } else {
        sendLine(QStringLiteral("DEL error: ") + Settings::shownKey(key) + QLatin1Char(' ') +
                 settings->errorText(code));
    }
}

void FMServer::doHelp(const QString& key)
{
    if (key.isEmpty()) {
        sendLine(QStringLiteral("usage: HELP key (get info about key) example: HELP rds.1.tp"));
        return;
    }
    if (!needProject(QStringLiteral("HELP")))
        return;
    // An empty help text is answered with "HELP: no info about" and the key.
    const QString text = settings->help(key);
    if (text.isEmpty())
        sendLine(QStringLiteral("HELP: no info about ") + Settings::shownKey(key));
    else
        sendLine(Settings::shownKey(key) + QStringLiteral(": ") + text);
}

void FMServer::doNew(const QString& argument)
{
    if (argument.isEmpty()) {
        sendLine(QStringLiteral("usage: NEW filename"));
        return;
    }
    // A signal with a return value yields a default-constructed QString when no receiver is
    // connected. That empty answer would read as success, so the receiver is checked first.
    if (!hasReceiver(QMetaMethod::fromSignal(&FMServer::newFile))) {
        sendLine(QStringLiteral("NEW") + kNoHandler);
        return;
    }
    // The answer may take a while (the name is looked at in another
    // thread); a client that connected meanwhile did not ask.
    const QPointer<QTcpSocket> asking = client;
    // requestProject marks the asking client for the duration of the call, so a setProject that
    // happens during it can tell whom to announce the project to.
    const QString answer = requestProject([&] { return emit newFile(filePath(argument)); });
    // If another client connected during the wait, no reply is sent to anyone.
    if (client != asking)
        return;
    if (answer.isEmpty())
        sendLine(QStringLiteral("NEW ok: ") + argument);
    else
        sendLine(QStringLiteral("NEW error: ") + answer);
}

void FMServer::doLoad(const QString& argument)
{
    if (argument.isEmpty()) {
        sendLine(QStringLiteral("usage: LOAD filename"));
        return;
    }
    if (!hasReceiver(QMetaMethod::fromSignal(&FMServer::loadFile))) {
        sendLine(QStringLiteral("LOAD") + kNoHandler);
        return;
    }
    // Success is answered by setProject() once the main window has the store.
    const QPointer<QTcpSocket> asking = client;
    // An empty answer sends nothing here, because setProject sends "LOAD ok" later. Only an error
    // is answered, and only to the client that asked.
    const QString answer = requestProject([&] { return emit loadFile(filePath(argument)); });
    if (!answer.isEmpty() && client == asking)
        sendLine(QStringLiteral("LOAD error: ") + answer);
}

void FMServer::doSave(const QString& argument)
{
    if (argument.isEmpty()) {
        sendLine(QStringLiteral("usage: SAVE filename"));
        return;
    }
    if (!hasReceiver(QMetaMethod::fromSignal(&FMServer::saveFile))) {
        // Without a receiver the reply is "SAVE error:" and the file name, with no reason.
        sendLine(QStringLiteral("SAVE error: ") + argument);
        return;
    }
    const QPointer<QTcpSocket> asking = client;
    // Save goes through no requestProject, since it brings no new store, and so leaves
    // projectRequest as it is.
    const QString reason = emit saveFile(filePath(argument));
    if (client != asking)
        return;
    // Ok needs both an empty reason and a store that is no longer dirty. An empty reason with
    // unsaved changes, or with no store at all, gives a bare error.
    if (!reason.isEmpty())
        sendLine(QStringLiteral("SAVE error: ") + argument + QStringLiteral(": ") + reason);
    else if (settings && !settings->isDirty())
        sendLine(QStringLiteral("SAVE ok: ") + argument);
    else
        sendLine(QStringLiteral("SAVE error: ") + argument);
}

// Files and folders named by a client are looked at off the window's
// thread (FileWait): a path on a mount that hangs holds that thread, and the
// next client is served meanwhile. Answers go to the client that asked only.
// The folder is the server's one folder, and a CD changes it only while its
// client is still the one served: a client that replaced it during the wait
// has been answered in the folder as it was, and its SAVE must not land in a
// folder it was never told of. So the folder follows the CDs in the order
// they arrived.
void FMServer::doCd(const QString& argument)
{
    // The folder and target are copied into the worker, which runs away from the GUI thread, so a
    // later change of currentDir does not reach it.
    const QString from = currentDir;
    const QString target = argument.isEmpty() ? QStringLiteral(".") : argument;
    const QPointer<QTcpSocket> asking = client;
    Listing found;
    const FileWait::End end = FileWait::run<Listing>(
        [from, target] {
            QDir dir(from);
            Listing listing;
            // QDir::cd succeeds only if the target exists as a folder. A relative target is taken
            // from the server's folder.
            listing.changed = dir.cd(target);
            listing.path = dir.absolutePath();
            return listing;
        },
        found);
    // A client that was replaced during the wait gets no reply, and the folder stays where it was.
    if (client != asking) {
        qCInfo(lcRemote, "net: CD [%s] of a client that was replaced, not taken",
               qPrintable(target));
        return;
    }
    // A wait that ended without an answer, or a target that is no folder, leaves the folder as it
    // is and reports it.
    if (end != FileWait::End::Answered || !found.changed) {
        sendLine(QStringLiteral("path invalid, current: ") + currentDir);
        return;
    }
    currentDir = found.path;
    sendLine(QStringLiteral("path ") + currentDir);
    emit onCD(currentDir);
}

void FMServer::doList(const QString& argument, const QString& value)
{
    const QString from = currentDir;
    const QString target = argument.isEmpty() ? QStringLiteral(".") : argument;
    const QPointer<QTcpSocket> asking = client;
    Listing found;
    const FileWait::End end = FileWait::run<Listing>(
        [from, target, value] {
            QDir dir(from);
            Listing listing;
            listing.changed = dir.cd(target);
            listing.path = dir.absolutePath();
            // If the target is no folder, it becomes the name filter in the current folder. So
            // "LIST *.ini" lists the matching files there, and a second word gives its own filter.
            const QString filter =
                listing.changed ? (value.isEmpty() ? kDefaultFilter : value) : target;
            dir.setNameFilters(QDir::nameFiltersFromString(filter));
            // With QDir::AllDirs, subfolders are listed whether or not they match the name filter.
            dir.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
            dir.setSorting(QDir::DirsFirst | QDir::Name);
            for (const QFileInfo& entry : dir.entryInfoList())
                listing.lines.append(
                    (entry.isDir() ? QStringLiteral("dir ") : QStringLiteral("file ")) +
                    entry.fileName());
            return listing;
        },
        found);
    if (client != asking) {
        qCInfo(lcRemote, "net: LIST [%s] of a client that was replaced, not answered",
               qPrintable(target));
        return;
    }
    // Unlike CD, a target that is no folder is not an error here. Only a wait that ended without
    // an answer is reported as an invalid path.
    if (end != FileWait::End::Answered) {
        sendLine(QStringLiteral("path invalid, current: ") + currentDir);
        return;
    }
    // The path line names the folder that was actually listed, which is the current one when the
    // target was used as a filter.
    sendLine(QStringLiteral("path ") + found.path);
    for (const QString& line : std::as_const(found.lines))
        sendLine(line);
}

QString FMServer::requestProject(const std::function<QString()>& request)
{
    // The previous request is restored afterwards. A LOAD or NEW run while another waits in its
    // own event loop therefore puts the outer one's client back when it returns.
    const ProjectRequest before = projectRequest;
    projectRequest = {true, client};
    const QString answer = request();
    projectRequest = before;
    return answer;
}
