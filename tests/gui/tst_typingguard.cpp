// A field being typed into keeps the operator's text while the page draws
// the store's values again; Return hands his text on, Escape shows the
// value drawn last. A watched spin box announces typed digits only when they
// are confirmed, whether it was made to announce each keystroke or not; its
// arrows still step at once.
#include "gui/TypingGuard.h"

#include "gui/OpenEditors.h"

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
    void typedFieldIsAnOpenEditor_data();
    void typedFieldIsAnOpenEditor();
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
                                            << "500" << QList<int>{500};
    QTest::newRow("each keystroke, Escape") << true << "Escape"
                                            << "300" << QList<int>{};
    QTest::newRow("each keystroke, arrow up") << true << "Up"
                                              << "301" << QList<int>{301};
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
    QSignalSpy values(field, &QSpinBox::valueChanged);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("50"));
    QVERIFY(TypingGuard::isTyping(field));
    {
        const TypingGuard::Hold hold(&page);
        const QSignalBlocker blocker(field);
        field->setValue(300);
    }
    QCOMPARE(field->text(), QStringLiteral("50"));
    if (key == QLatin1String("Return")) {
        QTest::keyClicks(field, QStringLiteral("0"));
        QTest::keyClick(field, Qt::Key_Return);
    } else if (key == QLatin1String("Up")) {
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(field, Qt::Key_Up);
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

void TestTypingGuard::typedFieldIsAnOpenEditor_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("Return") << "Return";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("the focus leaves") << "focus";
    QTest::newRow("the field is deleted") << "delete";
}

// What the operator types is for the project the field shows: until he
// confirms or drops it, a remote load or new project waits for the field.
void TestTypingGuard::typedFieldIsAnOpenEditor()
{
    QFETCH(QString, end);
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* edit = new QLineEdit(QStringLiteral("OLD"));
    auto* other = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    TypingGuard::watch(&page);
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    edit->setFocus(Qt::MouseFocusReason);
    QCOMPARE(OpenEditors::count(), 0);
    QTest::keyClicks(edit, QStringLiteral("AB"));
    QCOMPARE(OpenEditors::count(), 1);
    QTest::keyClicks(edit, QStringLiteral("C"));
    QCOMPARE(OpenEditors::count(), 1);
    if (end == QLatin1String("Return"))
        QTest::keyClick(edit, Qt::Key_Return);
    else if (end == QLatin1String("Escape"))
        QTest::keyClick(edit, Qt::Key_Escape);
    else if (end == QLatin1String("focus"))
        other->setFocus(Qt::TabFocusReason);
    else
        delete edit;
    QCOMPARE(OpenEditors::count(), 0);
}

QTEST_MAIN(TestTypingGuard)
#include "tst_typingguard.moc"
