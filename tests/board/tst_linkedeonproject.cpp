// A 96-channel project with linked EON rows opened in a real store as the
// main window opens one: the file stays as it was, nothing counts as
// edited, and the encoders send the rows' AF lists of the current plan.
#include "KeyRecorder.h"
#include "LinkedEonProject.h"
#include "RdsTestDecoder.h"
#include "board/AfCodeList.h"
#include "board/RdsEncoder.h"
#include "settings/FMSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The FM frequencies (x10) that group 14A carries for the other network
// with the given PI, read from the AF words (method A) as a receiver does.
QList<int> eonFrequencies(RdsEncoder& encoder, quint16 pi, int groups)
{
    RdsTestDecoder decoder;
    for (int i = 0; i < groups; ++i) {
        quint8 out[13];
        encoder.generate(out);
        decoder.add(out);
    }
    QList<int> found;
    for (quint16 word : decoder.eon.value(pi).afWords) {
        for (const int code : {word >> 8, word & 0xFF}) {
            const int tenths = AfCodeList::afFrequency(quint8(code), false);
            if (tenths != 0 && !found.contains(tenths))
                found.append(tenths);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

QList<int> sortedFrequencies(const QList<AFEntry>& list)
{
    QList<int> found;
    for (const AFEntry& entry : list)
        found.append(entry.freq);
    std::sort(found.begin(), found.end());
    return found;
}

enum Change
{
    SetCommand,
    PageEdit,
    PlanChange,
    PlanChangeWithoutAutoAF,
};

} // namespace

class TestLinkedEonProject : public QObject
{
    Q_OBJECT
private slots:
    void openingChangesNothingAndSendsTheDerivedLists_data()
    {
        QTest::addColumn<int>("boards");
        QTest::newRow("all four boards in the plan") << 4;
        // The linked channels are then outside the plan: the lists must
        // still hold their own frequencies.
        QTest::newRow("one board in the plan") << 1;
    }
    void openingChangesNothingAndSendsTheDerivedLists()
    {
        QFETCH(int, boards);
        using namespace LinkedEonProject;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.fm"));
        {
            QSettings file(path, QSettings::IniFormat);
            for (const auto& [key, value] : keys())
                file.setValue(key, value);
        }
        const QByteArray before = LinkedEonProject::contents(path);

        auto store = std::make_unique<FMSettings>(path);
        // What the main window does with a project it opens.
        store->setModulatorCount(boards);
        store->updateAllDistances(); // the same count as a new store's enters nothing
        store->updateAutoAF(true);
        store->publishDistances();
        QCoreApplication::sendPostedEvents();

        for (int s = 1; s <= kSources; ++s) {
            const int linked = linkedChannel(s);
            QList<int> expected = planFrequencies(sourceOf(linked), boards);
            if (!expected.contains(tenthsOf(linked)))
                expected.prepend(tenthsOf(linked));
            const RDSSource held = store->rdsSource(s);
            QCOMPARE(held.eon.size(), 1);
            QList<int> derived;
            for (const AFEntry& entry : held.eon[0].af)
                derived.append(entry.freq);
            QCOMPARE(derived, expected);

            // The encoder takes the source as the board thread does.
            RDSSource sent = held;
            sent.gmin.clear();
            sent.gmin[14].on = 1;
            sent.gmin[14].rate[0] = 60;
            sent.mode = 1;
            RdsEncoder encoder;
            encoder.setSource(sent, tenthsOf(s) / 10.0);
            std::sort(expected.begin(), expected.end());
            QCOMPARE(eonFrequencies(encoder, piOf(sourceOf(linked)), 400), expected);
        }

        QVERIFY(!store->isDirty());
        QVERIFY(store->writeNow());
        store.reset();
        QCOMPARE(LinkedEonProject::withoutRunTimeKeys(LinkedEonProject::contents(path)), before);
    }

    // Source 1's EON row is linked to channel 26, which carries source 2:
    // every change of source 2's lists or of the plan reaches the row, is
    // announced, and is what the encoder sends.
    void derivedListFollowsItsSource_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QList<int>>("expected");
        using namespace LinkedEonProject;
        const QList<int> plan = planFrequencies(2, kBoards);
        QList<int> withManual = plan + QList<int>{916, 956, 996, 1070};
        std::sort(withManual.begin(), withManual.end());
        QTest::newRow("SET of the linked source's manual list") << int(SetCommand) << withManual;
        QTest::newRow("page edit of the manual list") << int(PageEdit) << withManual;
        QList<int> moved = plan;
        moved.replace(moved.indexOf(tenthsOf(26)), 990);
        std::sort(moved.begin(), moved.end());
        QTest::newRow("the linked channel moves") << int(PlanChange) << moved;
        // Without automatic lists the row carries the channel's own frequency.
        QTest::newRow("the linked channel moves, no automatic lists")
            << int(PlanChangeWithoutAutoAF) << QList<int>{990};
    }

    void derivedListFollowsItsSource()
    {
        QFETCH(int, change);
        QFETCH(QList<int>, expected);
        using namespace LinkedEonProject;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.fm"));
        {
            QSettings file(path, QSettings::IniFormat);
            for (const auto& [key, value] : keys())
                file.setValue(key, value);
        }
        auto store = std::make_unique<FMSettings>(path);
        store->setModulatorCount(kBoards);
        store->updateAllDistances();
        if (change != PlanChangeWithoutAutoAF)
            store->updateAutoAF(true);
        QCoreApplication::sendPostedEvents();
        KeyRecorder recorder;
        store->subscribe(QStringLiteral("rds"), &recorder);

        switch (change) {
        case SetCommand:
            QCOMPARE(store->set(QStringLiteral("rds.2.afs"), QStringLiteral("916 956 996 1070")),
                     0);
            break;
        case PageEdit: {
            QList<AFEntry> manual;
            for (int freq : {916, 956, 996, 1070}) {
                AFEntry entry;
                entry.freq = freq;
                manual.append(entry);
            }
            QVERIFY(store->setAFs(2, manual));
            break;
        }
        default:
            store->setChannelFreq(26, 99.0, true);
            break;
        }
        recorder.collect();

        const RDSSource held = store->rdsSource(1);
        QCOMPARE(sortedFrequencies(held.eon[0].af), expected);
        const QString afKey = QStringLiteral("rds.1/eon/0/af");
        QVERIFY2(recorder.keys().contains(afKey), qPrintable(recorder.keys().join(u' ')));
        QList<int> announced;
        for (const QString& field :
             recorder.lastValuesAsText().value(afKey).split(u' ', Qt::SkipEmptyParts))
            announced.append(field.toInt());
        std::sort(announced.begin(), announced.end());
        QCOMPARE(announced, expected);

        RDSSource sent = held;
        sent.gmin.clear();
        sent.gmin[14].on = 1;
        sent.gmin[14].rate[0] = 60;
        sent.mode = 1;
        RdsEncoder encoder;
        encoder.setSource(sent, tenthsOf(1) / 10.0);
        QCOMPARE(eonFrequencies(encoder, piOf(2), 400), expected);
    }
};

QTEST_GUILESS_MAIN(TestLinkedEonProject)
#include "tst_linkedeonproject.moc"
