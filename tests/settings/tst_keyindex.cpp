// The store lists keys and groups from its own values; after any mix of
// writes, removals and reloads those listings must be the ones the ini file
// gives.
#include "ProjectFileKit.h"

#include <QFile>
#include <QSettings>
#include <QTest>

// verb, key, value; "outside" appends its text to the file as another
// program would.
using Step = QStringList;

// Opens a copy of the fixture, runs the steps of one row on it, and after each step compares the
// store's key and group listings with those QSettings gives for the file.
class TestKeyIndex : public QObject
{
    Q_OBJECT

private slots:
    // The store is dropped after each row so the next row opens a fresh copy of the fixture. The
    // folder itself stays for the whole run.
    void cleanup() { store.reset(); }
    void listingsFollowTheFile_data();
    void listingsFollowTheFile();

private:
    void run(const Step& step);
    void compareWith(QSettings& ini);
    void compareWithFile();

    // Holds the copied fixture and the "copy.fm" that compareWithFile reads.
    ProjectFolder folder;
    QString fileName;
    // Replaced on "reload" and reset in cleanup. compareWithFile and run use it, so a row must
    // open it first.
    std::unique_ptr<FMSettings> store;
};

void TestKeyIndex::listingsFollowTheFile_data()
{
    // A step is a list of verb, key and value. Fields a verb does not need are left out; run reads
    // them as empty texts.
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("the fixture as loaded") << QList<Step>{};
    // clang-format off
    QTest::newRow("command layer writes") << QList<Step>{
        {"set", "channel.1,3.gain", "-5"},
        {"set", "rds.1.ps", "NEW"},
        {"add", "tmc.1.", "1 2 3"},
        {"add", "playlist.3.", "/x.flac"},
        {"add", "rds.1.eon.0.af", "1000"},
        {"value", "rds.4.eon.2.ps", "FOUR"},
    };
    // Removals of whole groups, of one key, of a group named by a raw slash key, and of a group
    // the file does not have, which must leave the listings as they were.
    QTest::newRow("removals down to whole groups") << QList<Step>{
        {"remove", "rds.1.eon"},
        {"rawRemove", "rds.10"},
        {"remove", "channel.1"},
        {"remove", "channel.2.freq"},
        {"remove", "nosuch.1"},
    };
    // DEL on list items and on whole lists with "*". The items after a deleted one are numbered
    // anew, and the listings must follow.
    QTest::newRow("list items renumbered by DEL") << QList<Step>{
        {"del", "rds.1.eon.0"},
        {"del", "playlist.2.*"},
        {"del", "tmc.1.0"},
        {"del", "tmc.1.*"},
    };
    QTest::newRow("groups removed by the record setters") << QList<Step>{
        {"deletePlaylist", "2"},
        {"newPlaylist"},
        {"newRDS"},
        {"removeRDS", "1"},
    };
    // Raw writes put slash keys into the store directly. The reloads between them make the
    // listings come from the file as read, then from writes on top of it.
    QTest::newRow("written, reloaded, written again") << QList<Step>{
        {"raw", "rds.5/eon/0", "1 d315 10 1 0 0"},
        {"reload"},
        {"rawRemove", "rds.5/eon/0"},
        {"raw", "channel.11/freq", "90"},
        {"reload"},
        {"set", "channel.11.freq", "91"},
    };
    // "outside" appends to the file behind the store's back. "sync" and "reload" must bring the
    // appended groups into the listings, and the removal of rds.20 must go on top of them.
    QTest::newRow("another writer changed the file") << QList<Step>{
        {"set", "channel.1.freq", "90"},
        {"outside", "[rds.20]\nps=OUTSIDE\n"},
        {"sync"},
        {"remove", "rds.20"},
        {"outside", "[rds.21]\nps=AGAIN\n"},
        {"reload"},
    };
    // Keys with leading, doubled and trailing slashes and with letters in other case. Removing
    // "RDS.7" after writing "Rds.7/Eon/0" checks that case is kept apart as the ini file keeps it.
    QTest::newRow("odd key forms") << QList<Step>{
        {"raw", "/rds.3//ps/", "THREE"},
        {"raw", "Rds.7/Eon/0", "1 2 3 4 5 6"},
        {"remove", "RDS.7"},
        {"raw", "top", "1"},
        {"rawRemove", "Rds.7/"},
    };
    // '.' and '-' sort before '/': the whole keys of "rds.1.5" come before
    // those of "rds.1", its group after.
    QTest::newRow("group names that sort apart from their keys") << QList<Step>{
        {"raw", "rds.1.5/x", "1"},
        {"raw", "rds.1-2/eon/0", "2"},
        {"raw", "rds.1!/y", "3"},
        {"rawRemove", "rds.1"},
    };
    // An empty key for rawRemove clears the whole file. The raw write after it must show as the
    // only group.
    QTest::newRow("the empty key removes everything") << QList<Step>{
        {"rawRemove", ""},
        {"raw", "rds.1/ps", "AFTER"},
    };
    // clang-format on
}

void TestKeyIndex::listingsFollowTheFile()
{
    QFETCH(QList<Step>, steps);
    // Each row copies listing.fm afresh, so no row sees what an earlier one wrote.
    fileName = folder.copyFixture(QStringLiteral("listing.fm"));
    store = ProjectFolder::open(fileName);
    for (const Step& step : steps) {
        run(step);
        // What the store holds, as the file it writes from it.
        compareWithFile();
        // A failed comparison inside compareWithFile only returns from that function. This check
        // stops the loop and adds which step came before it.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after ") + step.join(QLatin1Char(' '))));
    }
    // For the row with no steps this is the only comparison: the listings of the file as loaded.
    compareWithFile();
}

void TestKeyIndex::run(const Step& step)
{
    // QStringList::value gives an empty text past the end, so steps such as "sync" or "newRDS"
    // need no key or value.
    const QString verb = step.value(0);
    const QString key = step.value(1);
    const QString value = step.value(2);
    // One branch per verb. "add" and "del" must answer NoError, and the record setters must report
    // success, or the step itself fails.
    if (verb == QLatin1String("set"))
        store->set(key, value);
    else if (verb == QLatin1String("value"))
        store->setValue(key, value);
    else if (verb == QLatin1String("add"))
        QCOMPARE(store->add(key, value), int(FMSettings::NoError));
    else if (verb == QLatin1String("del"))
        QCOMPARE(store->del(key), int(FMSettings::NoError));
    else if (verb == QLatin1String("raw"))
        store->rawStore(key, value);
    else if (verb == QLatin1String("remove"))
        store->remove(key);
    else if (verb == QLatin1String("rawRemove"))
        store->rawRemove(key);
    else if (verb == QLatin1String("deletePlaylist"))
        QVERIFY(store->deletePlaylist(key.toInt()));
    else if (verb == QLatin1String("newPlaylist"))
        store->newPlaylist();
    else if (verb == QLatin1String("newRDS"))
        store->newRDS();
    else if (verb == QLatin1String("removeRDS"))
        QVERIFY(store->removeRDS(key.toInt()));
    else if (verb == QLatin1String("sync"))
        store->sync();
    else if (verb == QLatin1String("reload")) {
        // Gone before the next opens: QSettings objects of one file share
        // what they hold.
        store.reset();
        // The new store reads the file that the old one left on disk.
        store = ProjectFolder::open(fileName);
    } else if (verb == QLatin1String("outside")) {
        // Opened for appending only, so what the store wrote stays in front of the new text.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::Append));
        // A newline goes in first so the appended group header starts a line of its own even if
        // the file did not end with one.
        file.write(QByteArray("\n") + key.toUtf8());
    } else {
        // A misspelt verb fails the row instead of being skipped.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + verb));
    }
}

// The file is read from a copy: every QSettings of one file in a process
// shares what it holds in memory.
void TestKeyIndex::compareWithFile()
{
    // Pending writes go to disk first, or the copy would show the file as it was before the step.
    store->sync();
    const QString copy = folder.path(QStringLiteral("copy.fm"));
    // QFile::copy does not overwrite an existing file, so the copy from the last step is removed
    // first.
    QFile::remove(copy);
    QVERIFY(QFile::copy(fileName, copy));
    // A fresh QSettings on the copy reads it from disk. A QSettings on the store's own file could
    // answer from the memory it shares with the store.
    QSettings file(copy, QSettings::IniFormat);
    // The reader stays alive for the comparison, which walks its groups with beginGroup and
    // endGroup.
    compareWith(file);
}

void TestKeyIndex::compareWith(QSettings& ini)
{
    // Groups that are compared whatever the file holds: the top level, a group that is not there,
    // one with stray slashes, one in other case, a key used as a group, and a list item.
    QStringList groups{"", "nosuch", "/rds.1//eon/", "RDS.1", "channel.1/freq", "rds.1/eon/0"};
    const QStringList allKeys = ini.allKeys();
    // For every key, each part before a slash is a group. "rds.1/eon/0/ps" gives "rds.1",
    // "rds.1/eon" and "rds.1/eon/0". The loop ends when indexOf finds no more slashes and gives
    // -1.
    for (const QString& key : allKeys) {
        for (qsizetype slash = key.indexOf(QLatin1Char('/')); slash > 0;
             slash = key.indexOf(QLatin1Char('/'), slash + 1))
            groups.append(key.left(slash));
    }
    // Keys of one group give the same prefixes many times; each group is compared once.
    groups.removeDuplicates();
    // QVERIFY2 inside a lambda only returns from the lambda, so the callers check
    // currentTestFailed after each call.
    const auto same = [](const QString& what, const QString& group, const QStringList& index,
                         const QStringList& ini) {
        QVERIFY2(index == ini, qPrintable(QStringLiteral("%1 of \"%2\": index [%3], ini [%4]")
                                              .arg(what, group, index.join(QLatin1Char(',')),
                                                   ini.join(QLatin1Char(',')))));
    };
    // With the group set, ini's allKeys, childKeys and childGroups answer relative to that group.
    // The store is given the same group text, as it was written.
    for (const QString& group : std::as_const(groups)) {
        ini.beginGroup(group);
        same(QStringLiteral("all keys"), group, store->rawAllKeys(group), ini.allKeys());
        same(QStringLiteral("child keys"), group, store->rawChildKeys(group), ini.childKeys());
        same(QStringLiteral("child groups"), group, store->rawChildGroups(group),
             ini.childGroups());
        ini.endGroup();
        // The first group that differs ends the comparison, so the report names that group and not
        // many after it.
        if (QTest::currentTestFailed())
            return;
    }

    // Top groups of the file, matched against each text without regard to case, give what the
    // store's own prefix search must return.
    const QStringList topGroups = ini.childGroups();
    // The prefixes: an empty one that every top group matches, single letters in both cases,
    // "RDS.1" in other case, "rds.1!", a non-ASCII letter, and, added below, each top group's full
    // name.
    QStringList texts{"", "r", "RDS.1", "rds.1!", "S", QStringLiteral("\u017f"), "p", "x"};
    texts += topGroups;
    for (const QString& text : std::as_const(texts)) {
        QStringList matching;
        for (const QString& group : topGroups)
            if (group.startsWith(text, Qt::CaseInsensitive))
                matching.append(group);
        same(QStringLiteral("groups starting with"), text, store->rawGroupsStartingWith(text),
             matching);
        if (QTest::currentTestFailed())
            return;
    }
}

// Runs the class without creating a GUI application.
QTEST_GUILESS_MAIN(TestKeyIndex)
#include "tst_keyindex.moc"
