// A group of the store keeps a short ASCII text as its bytes, packed with
// the others, and any other value as the QVariant it was given, and may
// share its list of names with groups read beside it: whatever it went through, it must answer as a map of key
// to value would, each value with the type it was given, and a change of
// one group must never show in another that shared its names.
#include "settings/StoreGroup.h"

#include <QMap>
#include <QTest>

// verb ("insert", "remove", "erase"), key, value
struct GroupStep
{
    QString verb;
    QString key;
    QVariant value;
};
using GroupSteps = QList<GroupStep>;
Q_DECLARE_METATYPE(GroupSteps)

namespace {

using Reference = QMap<QString, QVariant>;

void apply(const GroupStep& step, StoreGroup& group, Reference& reference)
{
    if (step.verb == QLatin1String("insert")) {
        group.insert(step.key, step.value);
        reference.insert(step.key, step.value);
    } else if (step.verb == QLatin1String("remove")) {
        group.remove(step.key);
        reference.remove(step.key);
    } else {
        const auto found = group.constFind(step.key);
        if (found != group.cend())
            group.erase(found);
        reference.remove(step.key);
    }
}

// The group as "key=type:text" lines, walked by its iterators.
QStringList described(const StoreGroup& group)
{
    QStringList lines;
    for (auto it = group.cbegin(); it != group.cend(); ++it)
        lines.append(it.key() + QLatin1Char('=') + QString::fromLatin1(it->typeName()) +
                     QLatin1Char(':') + it->toStringList().join(QLatin1Char('|')));
    return lines;
}

QStringList described(const Reference& reference)
{
    QStringList lines;
    for (auto it = reference.cbegin(); it != reference.cend(); ++it)
        lines.append(it.key() + QLatin1Char('=') + QString::fromLatin1(it->typeName()) +
                     QLatin1Char(':') + it->toStringList().join(QLatin1Char('|')));
    return lines;
}

StoreGroup groupOf(const Reference& reference)
{
    StoreGroup group;
    for (auto it = reference.cbegin(); it != reference.cend(); ++it)
        group.insert(it.key(), *it);
    return group;
}

} // namespace

class TestStoreGroup : public QObject
{
    Q_OBJECT

private slots:
    void answersAsAMap_data();
    void answersAsAMap();
    void sharedNamesStayApart();
};

void TestStoreGroup::answersAsAMap_data()
{
    QTest::addColumn<GroupSteps>("steps");
    const QString text = QStringLiteral("SRC1");
    // clang-format off
    QTest::newRow("texts in and out of order") << GroupSteps{
        {"insert", "ps", text}, {"insert", "rta", "now"}, {"insert", "af", "958 1000"},
        {"insert", "ps", "OTHER"}, {"insert", "eon/0/ps", "EON0"},
    };
    QTest::newRow("a number among texts, in the middle") << GroupSteps{
        {"insert", "a", "1"}, {"insert", "c", "3"}, {"insert", "b", 2},
        {"insert", "d", QString()}, {"insert", "a", "one"},
    };
    QTest::newRow("a list first, then texts") << GroupSteps{
        {"insert", "m", QStringList{"x", "y"}}, {"insert", "a", "1"}, {"insert", "z", "26"},
    };
    QTest::newRow("bytes, an invalid value and a text replaced by a number") << GroupSteps{
        {"insert", "b", "text"}, {"insert", "a", QByteArray("\x01\x02", 2)},
        {"insert", "c", QVariant()}, {"insert", "b", 7},
    };
    // Dropping a packed text moves the bytes of those after it: each must
    // still read whole, whatever its place among the keys.
    QTest::newRow("packed texts replaced and removed in the middle") << GroupSteps{
        {"insert", "b", "bravo"}, {"insert", "a", "al"}, {"insert", "c", "charlie"},
        {"insert", "d", ""}, {"insert", "a", "alpha, longer"}, {"remove", "b"},
        {"insert", "e", "echo"}, {"erase", "c"}, {"insert", "b", "b2"}, {"insert", "d", "dd"},
    };
    // A text of 31 characters is packed, one of 32 is not; non-ASCII,
    // null and empty texts keep what they are.
    QTest::newRow("long, non-ASCII, null and empty texts among packed ones") << GroupSteps{
        {"insert", "a", QString(31, u'x')}, {"insert", "b", QString(32, u'y')},
        {"insert", "c", QStringLiteral("Grüße")}, {"insert", "d", QString()},
        {"insert", "e", QLatin1String("")}, {"insert", "f", "1"}, {"insert", "b", "short"},
        {"insert", "a", QString(40, u'z')}, {"remove", "c"}, {"insert", "g", "\u00e9t\u00e9"},
        {"erase", "b"}, {"insert", "c", QString(31, u'w')},
    };
    QTest::newRow("removed and erased, texts and typed") << GroupSteps{
        {"insert", "a", "1"}, {"insert", "b", "2"}, {"insert", "c", "3"},
        {"remove", "b"}, {"erase", "a"}, {"remove", "nosuch"},
        {"insert", "d", true}, {"remove", "c"}, {"erase", "d"}, {"insert", "e", "5"},
    };
    // clang-format on
}

void TestStoreGroup::answersAsAMap()
{
    QFETCH(GroupSteps, steps);
    StoreGroup group;
    Reference reference;
    for (const GroupStep& step : steps) {
        apply(step, group, reference);
        QCOMPARE(described(group), described(reference));
        QCOMPARE(group.keys(), reference.keys());
        QCOMPARE(group.size(), reference.size());
        for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
            QVERIFY(group.contains(it.key()));
            QCOMPARE(group.value(it.key()).metaType(), it->metaType());
            QCOMPARE(group.value(it.key()), *it);
            QCOMPARE(group.value(it.key()).toString(), it->toString());
            QCOMPARE(group.value(it.key()).toString().isNull(), it->toString().isNull());
        }
        // Equal whichever form each side keeps its values in: this one may
        // hold QVariants, a group given the same values anew holds texts
        // when they all are.
        QVERIFY(group == groupOf(reference));
        QVERIFY(groupOf(reference) == group);
    }
    QCOMPARE(group.value(QStringLiteral("nosuch"), 42), QVariant(42));
}

void TestStoreGroup::sharedNamesStayApart()
{
    QSet<QStringList> known;
    StoreGroup first;
    StoreGroup second;
    for (StoreGroup* group : {&first, &second}) {
        group->insert(QStringLiteral("ps"), QStringLiteral("PS"));
        group->insert(QStringLiteral("rta"), QStringLiteral("text"));
        group->shareNames(known);
    }
    QCOMPARE(known.size(), 1);
    second.insert(QStringLiteral("lps"), QStringLiteral("long"));
    second.insert(QStringLiteral("ps"), 5);
    first.remove(QStringLiteral("rta"));
    QCOMPARE(first.keys(), QStringList{QStringLiteral("ps")});
    QCOMPARE(first.value(QStringLiteral("ps")), QVariant(QStringLiteral("PS")));
    QCOMPARE(second.keys(), (QStringList{"lps", "ps", "rta"}));
    QCOMPARE(second.value(QStringLiteral("ps")), QVariant(5));
    QCOMPARE(second.value(QStringLiteral("rta")), QVariant(QStringLiteral("text")));
}

QTEST_GUILESS_MAIN(TestStoreGroup)
#include "tst_storegroup.moc"
