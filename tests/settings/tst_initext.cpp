// The store writes its file itself, not through QSettings (which first makes
// three more copies of every key and value): the bytes must be those
// QSettings writes for the same keys, or a value would read back otherwise
// and the file would change under those who compare it.
#include "settings/IniWrite.h"

#include <QDate>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using Keys = QList<std::pair<QString, QVariant>>;

namespace {

// Reads a whole file so two files can be compared byte for byte. A file that cannot be opened
// reads as an empty array rather than failing here.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A U+0000 cannot sit inside a C string literal, since the literal would end there, so the null is
// joined in between two Latin-1 parts. "1after" puts a digit right after the null, as the "a1" and
// "F" rows put text after other escapes.
QString withNull(const char* before, const char* after)
{
    return QString::fromLatin1(before) + QChar(0) + QString::fromLatin1(after);
}

} // namespace

class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void writtenAsQSettingsWrites_data();
    void writtenAsQSettingsWrites();
};

void TestIniText::writtenAsQSettingsWrites_data()
{
    // Each row is a list of key and value pairs. They are written in list order both to the
    // store's data and to a QSettings on a second file.
    QTest::addColumn<Keys>("keys");
    QTest::newRow("numbers, flags and plain texts") << Keys{
        {"board/band", 2},
        {"channel.1/freq", 97.8},
        {"channel.1/used", true},
        {"channel.2/used", false},
        {"channel.1/gain", -8},
        {"rds.1/ps", QStringLiteral("RDS1")},
        {"rds.1/pi", QStringLiteral("d311")},
        {"rds.1/days", 4000000000u},
        {"rds.1/mins", qint64(1) << 40},
        {"rds.1/slow", quint64(1) << 63},
        {"rds.1/rta", QString()},
    };
    // Texts that the ini form cannot carry as they are: separators, blanks at either end, quotes,
    // backslashes, control and non-ASCII characters. The hex-escape literals are split so that
    // "\x01" and "\x1f" do not take in the digits and letters after them.
    QTest::newRow("texts that need quotes or escapes") << Keys{
        {"t/comma", QStringLiteral("a, b")},
        {"t/semicolon", QStringLiteral("a;b")},
        {"t/equals", QStringLiteral("x=y")},
        {"t/leading", QStringLiteral(" lead")},
        {"t/trailing", QStringLiteral("trail ")},
        {"t/quote", QStringLiteral("say \"hi\"")},
        {"t/backslash", QStringLiteral("a\\b")},
        {"t/controls", QStringLiteral("tab\there\nline\rcr\a\b\f\v")},
        {"t/hex after escape", QStringLiteral("\x01"
                                              "a1 \x1f"
                                              "F")},
        {"t/null", withNull("before", "1after")},
        {"t/at", QStringLiteral("@at")},
        {"t/delete", QStringLiteral("\x7f")},
        {"t/latin", QStringLiteral("Ünïcödé ß")},
        {"t/wide", QStringLiteral("κλειδί 中文 😀")},
    };
    QTest::newRow("lists of texts") << Keys{
        {"l/two", QStringList{"a", "b"}},
        {"l/empty", QStringList{}},
        {"l/one empty", QStringList{""}},
        {"l/one", QStringList{"one"}},
        {"l/odd items", QStringList{"@x", "a,b", " s ", "q\"", "ü"}},
    };
    // The binary array is given its length of 6 so that its leading zero byte does not end it. The
    // literal is split so "\xff" and "\x80" do not swallow the "a" and "7" after them.
    QTest::newRow("byte arrays") << Keys{
        {"b/ascii", QByteArray("UTF-8")},
        {"b/binary", QByteArray("\x00\x01\xff"
                                "a\x80"
                                "7",
                                6)},
        {"b/empty", QByteArray()},
    };
    // Key and group names: a key with no group, "General" beside "general", dots, dashes, deep
    // groups, a blank, a percent sign and non-ASCII names.
    QTest::newRow("group and key names") << Keys{
        {"top", 1},
        {"General/x", 1},
        {"general/y", 2},
        {"rds.1/ps", QStringLiteral("ONE")},
        {"rds.1.5/x", 3},
        {"rds.1-2/eon/0/ps", QStringLiteral("EON")},
        {"rds.10/ps", QStringLiteral("TEN")},
        {"sp ace/k%ey", 4},
        {QStringLiteral("ünï/κλειδί"), 5},
    };
    // Kinds other than numbers, flags, texts, lists and byte arrays, whose text form QSettings
    // chooses, beside a plain text in one file.
    QTest::newRow("values of other kinds, left to QSettings") << Keys{
        {"rds.1/ps", QStringLiteral("X")},
        {"w/rect", QRect(1, 2, 3, 4)},
        {"w/date", QDate(2024, 1, 2)},
    };
}

void TestIniText::writtenAsQSettingsWrites()
{
    QFETCH(Keys, keys);
    // Both files live in a temporary folder that is removed with it at the end of the function.
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.fm"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.fm"));
    // The store's data gets every key in the same order as the QSettings below, so both writers
    // start from the same keys.
    StoreData data;
    {
        // The QSettings is kept in its own block: it writes its file when it is destroyed at the
        // brace, so "theirs" is on disk before the comparison.
        QSettings file(theirs, QSettings::IniFormat);
        for (const auto& [key, value] : keys) {
            data.set(key, value);
            file.setValue(key, value);
        }
    }
    // An empty returned text is what the write is expected to give here. The file it made is then
    // compared with the one QSettings wrote.
    QCOMPARE(IniWrite::write(ours, data.groups()), QString());
    QCOMPARE(bytesOf(ours), bytesOf(theirs));
}

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
