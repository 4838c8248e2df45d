// The RDS page keeps what the store holds: a source loaded and saved by an
// unrelated edit comes back key for key, whatever its widgets can show.
#include "RdsFormKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

#include <functional>

namespace {

using Change = std::function<void(RDSSource&)>;

// A source far from the defaults: long texts, tags, a manual AF list,
// switches set that the defaults leave off.
RDSSource richSource()
{
    RDSSource s;
    s.ps = QStringLiteral("RICH FM ");
    s.lps = QStringLiteral("Rich Radio, the long name that fills it");
    s.rta = QString(64, QLatin1Char('a'));
    s.rtb = QStringLiteral("Now: $0 by $1 #E9");
    s.rtc = QString(128, QLatin1Char('c'));
    s.rtd = QStringLiteral("eRT D");
    s.pn1 = QStringLiteral("Morning");
    s.pn2 = QStringLiteral("Evening");
    // Two RT+ tags, each a number with its text.
    s.rttag = {RTag{1, QStringLiteral("Song")}, RTag{4, QStringLiteral("Artist")}};
    s.pi = 0xD3C2;
    s.pty = 12;
    s.dec = 15;
    s.afu = 13;
    s.rtxt = 0xDB;
    s.rtxg = 2;
    s.rtbit = 0x2005;
    s.rtitm = 0x0D;
    s.slow = 0x80E0;
    s.page = 3;
    s.pin = 0x1234;
    s.err = 0x81;
    s.fix = 0x85;
    s.crt = "UTF-8";
    s.enc = "UTF-8";
    s.clps = "UTF-8";
    return s;
}

} // namespace

// Registers the std::function type, so each row can carry a change to apply to the rich source.
Q_DECLARE_METATYPE(Change)

class TestTabRDSStored : public QObject
{
    Q_OBJECT
private slots:
    // Two clicks on TP write tp twice and nothing else: every other key
    // keeps the value it was loaded with.
    void unrelatedEditKeepsStored_data()
    {
        QTest::addColumn<Change>("change");
        // tmcSources is how many TMC sources the store gets before the page settles. With 0 or 1,
        // the stored source 2 or 50 is not listed; with 3, source 2 is.
        QTest::addColumn<int>("tmcSources");
        // Each change puts fields at or past what their widgets can show, such as repeats of 255,
        // PTY 32 or a PS of 12 characters. A page that wrote back its widgets' view would alter
        // these values.
        QTest::newRow("rich source as it is") << Change([](RDSSource&) {}) << 0;
        QTest::newRow("repeats at 0") << Change([](RDSSource& s) {
            s.rpa = s.rpb = s.rpc = s.rpd = 0;
            s.rp1 = s.rp2 = 0;
        }) << 0;
        QTest::newRow("repeats beyond 50") << Change([](RDSSource& s) {
            s.rpa = 100;
            s.rpc = 51;
            s.rp1 = 100;
            s.rp2 = 77;
        }) << 0;
        QTest::newRow("repeats at 255") << Change([](RDSSource& s) {
            s.rpa = s.rpb = s.rpc = s.rpd = 255;
            s.rp1 = s.rp2 = 255;
        }) << 0;
        QTest::newRow("TMC source not listed") << Change([](RDSSource& s) { s.tmcsi = 2; }) << 0;
        QTest::newRow("TMC source listed") << Change([](RDSSource& s) { s.tmcsi = 2; }) << 3;
        QTest::newRow("TMC source 50, none listed")
            << Change([](RDSSource& s) { s.tmcsi = 50; }) << 1;
        QTest::newRow("PTY 0") << Change([](RDSSource& s) { s.pty = 0; }) << 0;
        QTest::newRow("PTY 31") << Change([](RDSSource& s) { s.pty = 31; }) << 0;
        QTest::newRow("PTY without an entry") << Change([](RDSSource& s) { s.pty = 32; }) << 0;
        QTest::newRow("end characters at 0") << Change([](RDSSource& s) {
            s.enda = s.endb = s.endc = s.endd = s.endl = 0;
            s.endx = 0;
        }) << 0;
        QTest::newRow("end characters at 255") << Change([](RDSSource& s) {
            s.enda = s.endb = s.endc = s.endd = s.endl = 255;
            s.endx = 15;
        }) << 0;
        QTest::newRow("clock at its lower edges") << Change([](RDSSource& s) {
            s.zone = -31;
            s.mins = -960;
            s.days = 0;
            s.date = 0;
        }) << 0;
        QTest::newRow("clock at its upper edges") << Change([](RDSSource& s) {
            s.zone = 31;
            s.mins = 960;
            s.days = 73048;
            s.date = 1;
        }) << 0;
        QTest::newRow("error generator at its upper edges") << Change([](RDSSource& s) {
            s.err = 255;
            s.ber = 100;
            s.fix = 255;
        }) << 0;
        QTest::newRow("error generator off") << Change([](RDSSource& s) {
            s.err = 0;
            s.ber = 0;
            s.fix = 0;
        }) << 0;
        QTest::newRow("bursts at 100") << Change([](RDSSource& s) {
            s.buc1 = s.buc2 = s.eoc1 = s.eoc2 = 100;
            s.but1 = s.but2 = s.eot1 = s.eot2 = 100;
        }) << 0;
        QTest::newRow("bursts at 0") << Change([](RDSSource& s) {
            s.buc1 = s.buc2 = s.eoc1 = s.eoc2 = 0;
            s.but1 = s.but2 = s.eot1 = s.eot2 = 0;
        }) << 0;
        QTest::newRow("words at 0") << Change([](RDSSource& s) {
            s.pi = 0;
            s.slow = 0;
            s.pin = 0;
            s.rtbit = 0;
            s.ertb = 0;
            s.paid = 0;
            s.eaid = 0;
            s.mode = 0;
            s.pss = 0;
            s.afu = 0;
            s.dec = 0;
        }) << 0;
        QTest::newRow("words at their upper edges") << Change([](RDSSource& s) {
            s.pi = 0xFFFF;
            s.slow = 0xFFFF;
            s.pin = 0xFFFF;
            s.rtbit = 0xFFFF;
            s.ertb = 0xFFFF;
            s.paid = 0xFFFF;
            s.eaid = 0xFFFF;
            s.mode = 255;
            s.pss = 255;
            s.afu = 15;
            s.page = 255;
        }) << 0;
        QTest::newRow("group numbers and text switches at 255") << Change([](RDSSource& s) {
            s.rtgrp = 255;
            s.ertg = 255;
            s.rtitm = 255;
            s.rtxt = 255;
            s.rtxg = 255;
            s.boml = 255;
            s.tmgap = 1;
        }) << 0;
        QTest::newRow("texts longer than their fields") << Change([](RDSSource& s) {
            s.ps = QString(12, QLatin1Char('P'));
            s.lps = QString(40, QLatin1Char('L'));
            s.rta = QString(340, QLatin1Char('a'));
            s.rtc = QString(450, QLatin1Char('c'));
            s.pn1 = QString(43, QLatin1Char('1'));
        }) << 0;
    }

    void unrelatedEditKeepsStored()
    {
        QFETCH(Change, change);
        QFETCH(int, tmcSources);
        // The rich source with the row's change applied is what the kit loads.
        RDSSource source = richSource();
        change(source);
        RdsFormKit kit(source);
        for (int n = 0; n < tmcSources; ++n)
            kit.store->newTMC();
        RdsFormKit::settle();
        // used, name and gmin are copied from what was loaded, leaving them out of the comparison;
        // every other field must come back as given.
        const RDSSource before = kit.store->rdsSource(kit.id);
        QCOMPARE(before, [&] {
            RDSSource expected = source;
            expected.used = before.used;
            expected.name = before.name;
            expected.gmin = before.gmin;
            return expected;
        }());

        auto* tp = kit.find<QCheckBox>("TP");
        // tp is read from the store before the first click. The two clicks flip it and then flip
        // it back.
        const int tpBefore = kit.key(QStringLiteral("tp")).toInt();
        click(tp);
        // QTRY polls, processing events, for up to kWaitMs until the store holds the flipped
        // value.
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(QStringLiteral("tp")).toInt(), 1 - tpBefore,
                                  RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        click(tp);
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(QStringLiteral("tp")).toInt(), tpBefore,
                                  RdsFormKit::kWaitMs);
        RdsFormKit::settle();

        // Exactly two writes, both of tp; a write of any other field would lengthen this list.
        QCOMPARE(kit.writtenFields().join(QLatin1Char(' ')), QStringLiteral("tp tp"));
        // With tp back at its first value, the whole source equals the one loaded.
        QVERIFY(kit.store->rdsSource(kit.id) == before);
    }

    // The operator types AB into PS when a remote client sets it; his next
    // letter goes on after his own text, and Return writes what he typed.
    // Escape drops his text and shows the remote one.
    void remoteChangeWhileTyping_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Return writes what was typed") << "Return"
                                                      << "ABC";
        QTest::newRow("Escape shows the remote text") << "Escape"
                                                      << "REMOTE";
    }

    void remoteChangeWhileTyping()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        RdsFormKit kit;
        // The page is made the active window, so the line edit can take focus and receive the key
        // clicks as typing.
        QApplication::setActiveWindow(kit.page.get());
        auto* ps = kit.find<QLineEdit>("PS");
        QVERIFY(ps->isEnabled());
        ps->setFocus(Qt::MouseFocusReason);
        // Ctrl+A selects the whole text, so AB replaces it.
        QTest::keyClick(ps, Qt::Key_A, Qt::ControlModifier);
        typeKeys(ps, QStringLiteral("AB"));

        const QString psKey = QStringLiteral("rds.%1.ps").arg(kit.id);
        // set returns 0 for the accepted remote write.
        QCOMPARE(kit.store->set(psKey, QStringLiteral("REMOTE")), 0);
        RdsFormKit::settle();
        // While the field has focus, the remote value does not replace the typed AB.
        QCOMPARE(ps->text(), QStringLiteral("AB"));
        if (key == QLatin1String("Return")) {
            // C follows the typed AB, so Return writes ABC.
            typeKeys(ps, QStringLiteral("C"));
            QTest::keyClick(ps, Qt::Key_Return);
        } else {
            QTest::keyClick(ps, Qt::Key_Escape);
        }
        RdsFormKit::settle();
        // Focus is dropped and events are settled again, so whatever the field does on losing
        // focus also reaches the store before the checks.
        ps->clearFocus();
        RdsFormKit::settle();
        QCOMPARE(kit.store->rdsSource(kit.id).ps, stored);
        QCOMPARE(ps->text(), stored);
    }

    // A project file holds only the keys that were ever written; the rest
    // read as the loader's defaults. The first edit on the page hands the
    // store the whole record, and only the key that changed is written and
    // heard of.
    void firstEditOfASparseSourceWritesOnlyItsKey()
    {
        // The file gets only used, name and ps. The inner scope destroys the QSettings, which
        // writes the file before FMSettings opens it.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sparse.fm"));
        {
            QSettings project(file, QSettings::IniFormat);
            project.setValue(QStringLiteral("rds.1/used"), 1);
            project.setValue(QStringLiteral("rds.1/name"), QStringLiteral("Quelle 1"));
            project.setValue(QStringLiteral("rds.1/ps"), QStringLiteral("SPARSE"));
        }
        auto store = QSharedPointer<FMSettings>::create(file);
        TabRDS page;
        page.setProgram(store);
        page.show();
        // Waits until the page shows source 1.
        QTRY_COMPARE_WITH_TIMEOUT(page.currentSource(), 1, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        KeyRecorder recorder;
        // The recorder subscribes after loading, so it hears only the notifications caused by the
        // edit.
        store->subscribe(QStringLiteral("*"), &recorder);
        const RDSSource before = store->rdsSource(1);

        auto* tp = page.findChild<QCheckBox*>(QStringLiteral("TP"));
        QVERIFY(tp);
        click(tp);
        QTRY_COMPARE_WITH_TIMEOUT(store->value(QStringLiteral("rds.1.tp")).toInt(), 1 - before.tp,
                                  RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        store->unsubscribeAll(&recorder);
        // Only rds.1/tp is heard. Keys never written, such as dec and rta, are still absent from
        // the store.
        QCOMPARE(recorder.keys(), QStringList{QStringLiteral("rds.1/tp")});
        QVERIFY(!store->contains(QStringLiteral("rds.1/dec")));
        QVERIFY(!store->contains(QStringLiteral("rds.1/rta")));
        // The parsed source equals the loaded one with only tp flipped, for example 0 becoming 1.
        RDSSource expected = before;
        expected.tp = quint8(1 - before.tp);
        QVERIFY(store->rdsSource(1) == expected);
    }

    // The repeat fields take the whole range the store allows.
    void repeatTakesStoreRange_data()
    {
        // 0 and values past 50 up to 255 must pass through each spin box unchanged.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("typed");
        QTest::newRow("RT A 200 times") << "rpA"
                                        << "rpa" << 200;
        QTest::newRow("RT B 255 times") << "rpB"
                                        << "rpb" << 255;
        QTest::newRow("eRT C never") << "rpC"
                                     << "rpc" << 0;
        QTest::newRow("eRT D 51 times") << "rpD"
                                        << "rpd" << 51;
        QTest::newRow("PTYN 1 never") << "rpty1"
                                      << "rp1" << 0;
        QTest::newRow("PTYN 2 255 times") << "rpty2"
                                          << "rp2" << 255;
    }

    void repeatTakesStoreRange()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(int, typed);
        RdsFormKit kit(richSource());
        auto* box = kit.find<QSpinBox>(field.toLatin1().constData());
        // Selecting all makes the typed number replace the old one, and Return confirms it.
        box->selectAll();
        QTest::keyClicks(box, QString::number(typed));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(key).toInt(), typed, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        // The box still shows the typed value once the write has settled.
        QCOMPARE(box->value(), typed);
    }

    // What the page stores comes back from the file unchanged, and the
    // command layer takes the same range.
    void pageValuesSurviveTheNextOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        // Zone counts half hours, as the row names show: 20 is UTC+10:00 and -31 is UTC-15:30.
        QTest::newRow("zone UTC+10:00") << "zone" << 20;
        QTest::newRow("zone UTC-15:30") << "zone" << -31;
        QTest::newRow("TMC source 52") << "tmcsi" << 52;
    }

    void pageValuesSurviveTheNextOpen()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        RdsFormKit kit(richSource());
        if (field == QLatin1String("zone")) {
            auto* zone = kit.find<QDoubleSpinBox>("zone");
            zone->setFocus();
            zone->selectAll();
            QTest::keyClicks(zone, QString::number(value));
            QTest::keyClick(zone, Qt::Key_Return);
            // The double spin box holds the typed whole number.
            QCOMPARE(int(zone->value()), value);
        } else {
            // Enough TMC sources are created for 52 to be listed. The combo gains the entry only
            // after events run, hence the wait.
            for (int n = 0; n < value; ++n)
                kit.store->newTMC();
            RdsFormKit::settle();
            auto* combo = kit.find<QComboBox>("tmcSI");
            QTRY_VERIFY_WITH_TIMEOUT(combo->findData(value) >= 0, RdsFormKit::kWaitMs);
            combo->setCurrentIndex(combo->findData(value));
        }
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(field).toInt(), value, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        // writeNow flushes the store to default.fm in the kit's directory, which a second
        // FMSettings then reads.
        QVERIFY(kit.store->writeNow());

        FMSettings reopened(kit.dir.filePath(QStringLiteral("default.fm")));
        const RDSSource loaded = reopened.rdsSource(kit.id);
        // The value read from the file equals what the page stored.
        QCOMPARE(field == QLatin1String("zone") ? int(loaded.zone) : int(loaded.tmcsi), value);
        const QString key = QStringLiteral("rds.%1.%2").arg(kit.id).arg(field);
        // The command layer accepts 19 for zone and 51 for tmcsi with result 0. For zone, 32 and
        // -32 return 2, so zone stops at -31 and 31, the edges the rich-source rows also use.
        QCOMPARE(reopened.set(key, QString::number(field == QLatin1String("zone") ? 19 : 51)), 0);
        if (field == QLatin1String("zone")) {
            QCOMPARE(reopened.set(key, QStringLiteral("32")), 2);
            QCOMPARE(reopened.set(key, QStringLiteral("-32")), 2);
        }
    }

    // The shown TMC source is removed: the combo shows none chosen, and the
    // next edit of the source leaves its TMC source as stored.
    void removedTmcSourceIsNotReplaced()
    {
        RDSSource source = richSource();
        // Source 2 is shown with three TMC sources listed, and is then removed.
        source.tmcsi = 2;
        RdsFormKit kit(source);
        for (int n = 0; n < 3; ++n)
            kit.store->newTMC();
        RdsFormKit::settle();
        auto* combo = kit.find<QComboBox>("tmcSI");
        QTRY_COMPARE_WITH_TIMEOUT(combo->currentData().toInt(), 2, RdsFormKit::kWaitMs);

        kit.store->removeTMC(2);
        RdsFormKit::settle();
        QTRY_COMPARE_WITH_TIMEOUT(combo->findData(2), -1, RdsFormKit::kWaitMs);
        // The combo is left with no current item rather than moving to another source.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString());

        // A TP click is the next edit. tmcsi must stay 2 though the combo shows nothing, and tp
        // must be the only field written.
        click(kit.find<QCheckBox>("TP"));
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(QStringLiteral("tp")).toInt(), 0, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        QCOMPARE(kit.key(QStringLiteral("tmcsi")).toInt(), 2);
        QCOMPARE(kit.writtenFields().join(QLatin1Char(' ')), QStringLiteral("tp"));
    }
};

QTEST_MAIN(TestTabRDSStored)
#include "tst_tabrdsstored.moc"
