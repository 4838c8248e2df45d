// Guarded fields turn with the wheel only once the operator has clicked
// into them; until then the wheel scrolls the page around them.
#include "gui/WheelGuard.h"

#include "WheelNotches.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A page taller than its scroll area, its fields at the top.
class Page
{
public:
    Page()
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // Where the focus rests: the fields are only pointed at.
        text = new QLineEdit(content);
        column->addWidget(text);
        spin = new QSpinBox(content);
        spin->setObjectName(QStringLiteral("spin"));
        spin->setRange(0, 1000);
        spin->setValue(440);
        combo = new QComboBox(content);
        combo->setObjectName(QStringLiteral("combo"));
        combo->addItems(
            {QStringLiteral("Sinus"), QStringLiteral("Rampe"), QStringLiteral("Datei")});
        slider = new QSlider(Qt::Horizontal, content);
        slider->setObjectName(QStringLiteral("slider"));
        slider->setRange(0, 100);
        slider->setValue(50);
        column->addWidget(spin);
        column->addWidget(combo);
        column->addWidget(slider);
        column->addSpacing(2000);
        area.setWidget(content);
        area.resize(300, 200);
        WheelGuard::guard(content);
        area.show();
        QApplication::setActiveWindow(&area);
        text->setFocus();
    }

    QWidget* field(const QString& name) const { return area.widget()->findChild<QWidget*>(name); }

    int value(const QString& name) const
    {
        if (name == QLatin1String("spin"))
            return spin->value();
        if (name == QLatin1String("combo"))
            return combo->currentIndex();
        return slider->value();
    }

    QScrollArea area;
    QLineEdit* text;
    QSpinBox* spin;
    QComboBox* combo;
    QSlider* slider;
};

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void wheelTurnsOnlyAFocusedField_data();
    void wheelTurnsOnlyAFocusedField();
    void scrollBarStaysFree();
};

void TestWheelGuard::wheelTurnsOnlyAFocusedField_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spin box") << "spin";
    QTest::newRow("combo box") << "combo";
    QTest::newRow("slider") << "slider";
}

void TestWheelGuard::wheelTurnsOnlyAFocusedField()
{
    QFETCH(QString, name);
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    QWidget* field = page.field(name);
    QCOMPARE(field->focusPolicy(), Qt::StrongFocus);
    const int before = page.value(name);

    turnWheel(field, -1);
    QCOMPARE(page.value(name), before);
    QVERIFY(!field->hasFocus());
    // The page went on scrolling under the pointer.
    QVERIFY(page.area.verticalScrollBar()->value() > 0);

    page.area.verticalScrollBar()->setValue(0);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, field->height() / 2));
    if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->hidePopup();
    QVERIFY(field->hasFocus());
    const int clicked = page.value(name);
    turnWheel(field, -1);
    QVERIFY2(page.value(name) != clicked, qPrintable(name));
    QCOMPARE(page.area.verticalScrollBar()->value(), 0);
}

// A scroll bar is a slider that is there for the wheel.
void TestWheelGuard::scrollBarStaysFree()
{
    Page page;
    QScrollBar* bar = page.area.verticalScrollBar();
    WheelGuard::guard(&page.area);
    turnWheel(bar, -1);
    QVERIFY(bar->value() > 0);
}

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
