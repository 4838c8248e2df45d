// A field being typed into keeps the operator's text while the page draws
// the store's values again; Return hands his text on, Escape shows the
// value drawn last. Spin boxes that announce each keystroke and those that
// wait for Return behave alike.
#include "gui/TypingGuard.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

class TestTypingGuard : public QObject
{
    Q_OBJECT

private slots:
    void typedTextOutlivesARedraw_data();
    void typedTextOutlivesARedraw();
    void lineEditKeepsItsText();
    void untypedFieldTakesTheRedraw();
};

void TestTypingGuard::typedTextOutlivesARedraw_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("announced");
    QTest::newRow("waiting for Return, Return") << false << "Return"
                                                << "500" << QList<int>{500};
    QTest::newRow("waiting for Return, Escape") << false << "Escape"
                                                << "300" << QList<int>{};
    QTest::newRow("each keystroke, Return") << true << "Return"
                                            << "500" << QList<int>{500, 500};
    QTest::newRow("each keystroke, Escape") << true << "Escape"
                                            << "300" << QList<int>{};
}

// The operator types 50, the page draws 300 from the store, he types 0.
void TestTypingGuard::typedTextOutlivesARedraw()
{
    QFETCH(bool, tracking);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QList<int>, announced);
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* field = new QSpinBox;
    field->setRange(0, 20000);
    field->setValue(1000);
    field->setKeyboardTracking(tracking);
    layout->addWidget(field);
    layout->addWidget(new QLineEdit);
    TypingGuard::watch(&page);
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));

    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("50"));
    QVERIFY(TypingGuard::isTyping(field));
    QSignalSpy values(field, &QSpinBox::valueChanged);
    {
        const TypingGuard::Hold hold(&page);
        const QSignalBlocker blocker(field);
        field->setValue(300);
    }
    QCOMPARE(field->text(), QStringLiteral("50"));
    if (key == QLatin1String("Return")) {
        QTest::keyClicks(field, QStringLiteral("0"));
        QTest::keyClick(field, Qt::Key_Return);
    } else {
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QVERIFY(!TypingGuard::isTyping(field));
    // Leaving the field takes nothing more.
    field->clearFocus();
    QCOMPARE(field->text(), text);
    QList<int> seen;
    for (const QList<QVariant>& signal : std::as_const(values))
        seen.append(signal.at(0).toInt());
    QCOMPARE(seen, announced);
}

void TestTypingGuard::lineEditKeepsItsText()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* edit = new QLineEdit(QStringLiteral("OLD"));
    layout->addWidget(edit);
    TypingGuard::watch(&page);
    page.show();
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("AB"));
    {
        const TypingGuard::Hold hold(&page);
        edit->setText(QStringLiteral("REMOTE"));
    }
    QCOMPARE(edit->text(), QStringLiteral("AB"));
    QCOMPARE(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("REMOTE"));
    // Escape once more, with nothing typed, goes on as ever.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("REMOTE"));
}

// A field nobody typed into shows what the page draws.
void TestTypingGuard::untypedFieldTakesTheRedraw()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* edit = new QLineEdit(QStringLiteral("OLD"));
    layout->addWidget(edit);
    TypingGuard::watch(&page);
    edit->setText(QStringLiteral("SET BY THE PAGE"));
    {
        const TypingGuard::Hold hold(&page);
        edit->setText(QStringLiteral("REMOTE"));
    }
    QCOMPARE(edit->text(), QStringLiteral("REMOTE"));
    QVERIFY(!TypingGuard::isTyping(edit));
}

QTEST_MAIN(TestTypingGuard)
#include "tst_typingguard.moc"
