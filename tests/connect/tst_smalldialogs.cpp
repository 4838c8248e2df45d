// The band dialog and the remote port dialog: what they are given, what
// they show, and what they hand back.
#include "WheelNotches.h"

#include "connect/FMBand.h"
#include "remote/dialog/Remote.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

// Each slot builds its own dialog, so nothing carries over between data rows.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void bandDialog_data();
    void bandDialog();
    void bandChoiceByClick();
    void bandDialogWheel_data();
    void bandDialogWheel();
    void remoteDialog_data();
    void remoteDialog();
    void remoteButtons();
    void remotePortOutsideItsRange_data();
    void remotePortOutsideItsRange();
};

void TestSmallDialogs::bandDialog_data()
{
    // Band indexes 0, 1 and 2 check bandEU, bandJP and bandBR. The focused column names the widget
    // that holds focus after show.
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("attenuation");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("returnedBand");
    QTest::newRow("Europe") << 0 << 0 << "bandEU"
                            << "bandEU" << 0 << 0;
    QTest::newRow("Japan, -10 dB") << 1 << -10 << "bandJP"
                                   << "bandJP" << -10 << 1;
    QTest::newRow("Brazil, lowest") << 2 << -31 << "bandBR"
                                    << "bandBR" << -31 << 2;
    // The field is kept within -31 to 0 dB: -40 shows -31 and 5 shows 0, and attenuation() returns
    // the shown value.
    QTest::newRow("-40 dB shows the lowest") << 0 << -40 << "bandEU"
                                             << "bandEU" << -31 << 0;
    QTest::newRow("above 0 dB shows 0") << 1 << 5 << "bandJP"
                                        << "bandJP" << 0 << 1;
    // A band outside 0 to 2 checks no button. Focus falls to bandEU and band() reports 0, while
    // the attenuation is still taken as given.
    QTest::newRow("band 7 checks none, reads as Europe") << 7 << -3 << ""
                                                         << "bandEU" << -3 << 0;
    QTest::newRow("band -1 checks none") << -1 << 0 << ""
                                         << "bandEU" << 0 << 0;
}

void TestSmallDialogs::bandDialog()
{
    QFETCH(int, band);
    QFETCH(int, attenuation);
    QFETCH(QString, checked);
    QFETCH(QString, focused);
    QFETCH(int, shown);
    QFETCH(int, returnedBand);
    FMBand dialog(nullptr, band, attenuation);
    dialog.show();
    // Waiting for the window to become active lets the focus check see where the dialog put focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Only the named button is checked. With an empty name none is.
    for (const QString name : {"bandEU", "bandJP", "bandBR"})
        QCOMPARE(dialog.findChild<QRadioButton*>(name)->isChecked(), name == checked);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QWidget*>(focused));
    auto* att = dialog.findChild<QSpinBox*>(QStringLiteral("att"));
    QCOMPARE(att->value(), shown);
    // The field shows its value with a " dB" suffix.
    QCOMPARE(att->text(), QStringLiteral("%1 dB").arg(shown));
    QCOMPARE(dialog.band(), returnedBand);
    QCOMPARE(dialog.attenuation(), shown);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSmallDialogs::bandChoiceByClick()
{
    FMBand dialog(nullptr, 0, 0);
    dialog.show();
    // A click on another radio button changes the band and unchecks Europe.
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("bandBR")), Qt::LeftButton);
    QCOMPARE(dialog.band(), 2);
    QVERIFY(!dialog.findChild<QRadioButton*>(QStringLiteral("bandEU"))->isChecked());
    auto* att = dialog.findChild<QSpinBox*>(QStringLiteral("att"));
    att->selectAll();
    // The typed text is committed when Tab moves focus away, after which attenuation() reads -12.
    QTest::keyClicks(att, QStringLiteral("-12"));
    QTest::keyClick(att, Qt::Key_Tab);
    QCOMPARE(dialog.attenuation(), -12);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestSmallDialogs::bandDialogWheel_data()
{
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<int>("attenuation");
    // The dialog starts at -7. One notch upward gives -6, but only after a click into the field.
    QTest::newRow("a notch over the untouched field") << false << -7;
    QTest::newRow("a notch after a click into it") << true << -6;
}

// The attenuation goes on air: a wheel notch over it changes it only once
// the operator has clicked into it.
void TestSmallDialogs::bandDialogWheel()
{
    QFETCH(bool, clicked);
    QFETCH(int, attenuation);
    FMBand dialog(nullptr, 0, -7);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* att = dialog.findChild<QSpinBox*>(QStringLiteral("att"));
    if (clicked)
        QTest::mouseClick(att, Qt::LeftButton, {}, QPoint(4, att->height() / 2));
    turnWheel(att, 1);
    QCOMPARE(att->value(), attenuation);
    QCOMPARE(dialog.attenuation(), attenuation);
    // attenuationChanged is true only when the notch moved the value. The band is left alone
    // either way.
    QCOMPARE(dialog.attenuationChanged(), clicked);
    QVERIFY(!dialog.bandChanged());
}

void TestSmallDialogs::remoteDialog_data()
{
    QTest::addColumn<int>("givenApp");
    QTest::addColumn<int>("givenRds");
    QTest::addColumn<int>("shownApp");
    QTest::addColumn<int>("shownRds");
    // The control port is held to 80 to 65535 and the RDS start port to 80 to 65440. Given values
    // are pulled into these ranges.
    QTest::newRow("the defaults") << 1248 << 4001 << 1248 << 4001;
    QTest::newRow("lowest ports") << 80 << 80 << 80 << 80;
    QTest::newRow("below 80 shows 80") << 0 << 79 << 80 << 80;
    QTest::newRow("highest control port") << 65535 << 65440 << 65535 << 65440;
    // 65440 + 95 = 65535, so 96 ports starting at the RDS start all exist. A start of 65441 would
    // put the last one at 65536.
    QTest::newRow("RDS start leaves room for 96 channels") << 2000 << 65441 << 2000 << 65440;
    QTest::newRow("RDS start 65535 is too high") << 2000 << 65535 << 2000 << 65440;
}

void TestSmallDialogs::remoteDialog()
{
    QFETCH(int, givenApp);
    QFETCH(int, givenRds);
    QFETCH(int, shownApp);
    QFETCH(int, shownRds);
    // The dialog is read without being shown. The spin boxes already hold the clamped values.
    Remote dialog{quint16(givenApp), quint16(givenRds)};
    auto* app = dialog.findChild<QSpinBox*>(QStringLiteral("portApp"));
    auto* rds = dialog.findChild<QSpinBox*>(QStringLiteral("portRDS"));
    QCOMPARE(app->value(), shownApp);
    QCOMPARE(rds->value(), shownRds);
    QCOMPARE(dialog.portApp(), quint16(shownApp));
    QCOMPARE(dialog.portRDS(), quint16(shownRds));
    // The highest channel's port must exist.
    QVERIFY(dialog.portRDS() + 95 <= 65535);
}

void TestSmallDialogs::remoteButtons()
{
    Remote dialog(1248, 4001);
    dialog.show();
    auto* app = dialog.findChild<QSpinBox*>(QStringLiteral("portApp"));
    app->selectAll();
    // A number too large for the field must not give a port above 65535. What the field makes of
    // the keys is left open.
    QTest::keyClicks(app, QStringLiteral("99999"));
    QVERIFY(dialog.portApp() <= 65535);
    app->selectAll();
    QTest::keyClicks(app, QStringLiteral("5000"));
    QCOMPARE(dialog.portApp(), quint16(5000));
    // Bsave accepts this dialog. Bcancel is then checked on a fresh one, where it rejects.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Bsave")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    Remote other(1248, 4001);
    other.show();
    QTest::mouseClick(other.findChild<QPushButton*>(QStringLiteral("Bcancel")), Qt::LeftButton);
    QCOMPARE(other.result(), int(QDialog::Rejected));
}

void TestSmallDialogs::remotePortOutsideItsRange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("tip");
    // Each tip states the allowed range of its field. 65500 is refused because it lies above the
    // RDS limit of 65440.
    QTest::newRow("70000 for the control port") << "portApp"
                                                << "70000" << false << "Erlaubt: 80 bis 65535";
    QTest::newRow("50 for the RDS start port") << "portRDS"
                                               << "50" << false << "Erlaubt: 80 bis 65440";
    QTest::newRow("50 for the RDS start port, then Return")
        << "portRDS"
        << "50" << true << "Erlaubt: 80 bis 65440";
    QTest::newRow("70000 for the control port, then Return")
        << "portApp"
        << "70000" << true << "Erlaubt: 80 bis 65535";
    QTest::newRow("65500 for the RDS start port") << "portRDS"
                                                  << "65500" << false << "Erlaubt: 80 bis 65440";
}

// A port outside its range is neither cut nor dropped in silence: the field
// is framed red with the range as its tip and the dialog does not close
// until a port within the range is typed.
void TestSmallDialogs::remotePortOutsideItsRange()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(QString, tip);
    Remote dialog(1248, 4001);
    dialog.show();
    // Activating the window lets setFocus put keyboard focus in the field, so the typed keys reach
    // it.
    QApplication::setActiveWindow(&dialog);
    auto* box = dialog.findChild<QSpinBox*>(field);
    // The field's own tip is kept so the test can check it comes back once a valid port is typed.
    const QString ownTip = box->toolTip();
    auto* save = dialog.findChild<QPushButton*>(QStringLiteral("Bsave"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    // The refused text as shown after typing, used to check that Return does not replace it.
    const QString shown = box->text();
    if (byReturn) {
        // Return does what Speichern does, and the field keeps what it
        // refused, marked: no value the operator did not type is taken.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(box->text(), shown);
        QCOMPARE(box->toolTip(), tip);
        QVERIFY(box->styleSheet().contains(QLatin1String("border: 2px solid #c03030")));
    }
    // A click on Bsave with the refused value leaves the dialog open and not accepted, with the
    // red frame and the range tip still in place.
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(box->toolTip(), tip);
    QVERIFY(box->styleSheet().contains(QLatin1String("border: 2px solid #c03030")));

    box->setFocus();
    box->selectAll();
    // Typing a port inside the range removes the frame and restores the field's own tip, before
    // any save.
    QTest::keyClicks(box, QStringLiteral("5000"));
    QCOMPARE(box->toolTip(), ownTip);
    QCOMPARE(box->styleSheet(), QString());
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The saved port is the 5000 typed into whichever field was tested.
    QCOMPARE(field == QLatin1String("portApp") ? dialog.portApp() : dialog.portRDS(),
             quint16(5000));
}

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
