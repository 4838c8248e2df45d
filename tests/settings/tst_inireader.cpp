// The store reads its project file itself, not through QSettings (which holds
// several copies of a large project while it reads): every file must mean to
// the store what it meant when QSettings read it, key for key and value for
// value, or a project would change on opening. Texts the reader leaves to
// QSettings must still open as QSettings reads them.
#include "settings/IniReader.h"
#include "settings/IniWrite.h"
#include "settings/Settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the store held when QSettings read the file for it.
StoreData readByQSettings(const QString& path)
{
    // The reference result: the same file read key by key through QSettings into a StoreData.
    StoreData values;
    QSet<QString> texts;
    const QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        values.set(key, file.value(key), texts);
    return values;
}

// One line per key, its value's type with it: a text "1" and a list of one
// "1" must not pass for each other.
QStringList describe(const StoreData::Groups& groups)
{
    QStringList lines;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        for (auto it = group->cbegin(); it != group->cend(); ++it) {
            const QVariant& value = it.value();
            // A string list becomes "[a|b]" and a byte array becomes hex. With the type name in
            // front, a list holding "1" reads "QStringList: [1]" and a text "1" reads "QString:
            // 1", so the two cannot compare equal.
            QString text = value.metaType().id() == QMetaType::QStringList
                               ? QLatin1Char('[') + value.toStringList().join(QLatin1Char('|')) +
                                     QLatin1Char(']')
                           : value.metaType().id() == QMetaType::QByteArray
                               ? QString::fromLatin1(value.toByteArray().toHex())
                               : value.toString();
            lines << QStringLiteral("%1 / %2 = %3: %4")
                         .arg(group.key(), it.key(), QLatin1String(value.typeName()), text);
        }
    }
    return lines;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, so a row whose file was not written fully fails its
    // QVERIFY.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file as the store writes it, holding texts that need every escape.
QByteArray writtenByTheStore()
{
    // Each value below is chosen so that IniWrite::write must escape it; the row "a file the store
    // wrote" then checks that the reader reads the store's own output as QSettings does.
    StoreData data;
    data.set(QStringLiteral("board/band"), 2);
    data.set(QStringLiteral("rds.1/ps"), QStringLiteral("Grüße"));
    data.set(QStringLiteral("rds.1/rta"), QStringLiteral(" lead, \"quoted\"; a=b\\c trail "));
    // The literal is split after "\x01" so the following "1" is not taken into the hex escape; the
    // same split in the byte array below keeps "\x80" apart from "7".
    data.set(QStringLiteral("rds.1/rtb"), QStringLiteral("tab\there\nline\x01"
                                                         "1 \x7f κλειδί 😀"));
    // The embedded NUL character has to survive writing and reading.
    data.set(QStringLiteral("rds.1/rtc"), QString(QStringLiteral("nul ")) + QChar(0) + u'7');
    data.set(QStringLiteral("rds.1/rtd"), QStringLiteral("@at"));
    data.set(QStringLiteral("rds.1/eon/0/ps"), QStringLiteral("EON0"));
    data.set(QStringLiteral("rds.1/afs"), QStringList{"876", "", " a ", "b,c", "@x", "ü"});
    data.set(QStringLiteral("rds.1/none"), QStringList{});
    // The explicit length of 6 keeps the bytes from the leading NUL onwards; without it the array
    // would end at the first zero byte.
    data.set(QStringLiteral("rds.1/bytes"), QByteArray("\x00\x01\xff"
                                                       "a\x80"
                                                       "7",
                                                       6));
    // A group name holding a space and a '%' forces escaping in the key path itself.
    data.set(QStringLiteral("sp ace/k%ey"), 4);
    data.set(QStringLiteral("top"), true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.fm"));
    // Any non-empty result from IniWrite::write yields an empty array instead of the file.
    if (!IniWrite::write(path, data.groups()).isEmpty())
        return QByteArray();
    // The bytes are read before the temporary directory is removed on return.
    return readBytes(path);
}

} // namespace

class TestIniReader : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQSettingsReads_data();
    void readsAsQSettingsReads();
    void storeOpensAsQSettingsRead_data() { readsAsQSettingsReads_data(); }
    void storeOpensAsQSettingsRead();

private:
    // One directory serves every row, and each file in it is named after its data tag.
    QTemporaryDir dir;
};

void TestIniReader::readsAsQSettingsReads_data()
{
    // "readHere" states whether IniReader::read must accept the text (true) or return nothing so
    // that the store falls back to QSettings (false).
    QTest::addColumn<QByteArray>("text");
    // false: QSettings' answer depends on more than the line at hand, or the
    // text holds what the store never writes; the store leaves it to QSettings.
    QTest::addColumn<bool>("readHere");

    QTest::newRow("sections, keys and plain values")
        << QByteArray("[board]\ngmin=1\n\n[rds.1]\nps=RDS1\neon\\0=1 d301 3\n"
                      "eon\\0\\ps=EON0\n[rds.10]\nps=TEN\n")
        << true;
    QTest::newRow("escapes in values")
        << QByteArray("[t]\na=tab\\there\\nline\\r\\a\\b\\f\\v\nb=\\\"q\\\" back\\\\slash\\? \\'\n"
                      "c=\\x41\\x4142 \\101\\1012 \\x\\y\nd=keep  \\x41\ne=keep  \\\nf=keep \\t\n"
                      "g=wrap \\\nped\nh=\\xFFFFF\\7777777\ni=blank\\x20\nj=blank\\40\n")
        << true;
    // The file ends on a backslash with no line break after it.
    QTest::newRow("backslash at the end of the file") << QByteArray("[t]\nk=end  \\") << true;
    QTest::newRow("quoted values")
        << QByteArray("[q]\na=\" lead\"\nb=\"x, y\"\nc=\"semi;colon\"\nd=\"a=b\"\n"
                      "e= \"q\" tail \nf=\"two\nlines\"\ng=\"open\n[h]\nk=v\n")
        << true;
    QTest::newRow("umlauts and wide characters")
        << QByteArray("[rds.1]\nps=Grüße\nrta=κλειδί 中文 😀\nk%FC=1\nk%U00FC2=2\ngrüße=3\n"
                      "[%C4%U00e4]\nk=4\n")
        << true;
    QTest::newRow("empty values") << QByteArray("[e]\na=\nb=  \nc=\"\"\nd=,\ne=\"\",\nf= , \n")
                                  << true;
    QTest::newRow("comma lists")
        << QByteArray("[l]\na=a, b ,c\nb=\"a,b\", c\nc=@Invalid()\nd=@@x, @@y\ne=a,\n"
                      "f=\"a\" ,\"b\" x\n")
        << true;
    QTest::newRow("values of the @ forms the store writes")
        << QByteArray("[v]\nb=@ByteArray(ab\\x80\\xff)\ns=@String(a\\0b)\nat=@@at\nfoo=@Foo\n"
                      "e=@ByteArray()\n")
        << true;
    // Later duplicates and a reopened section decide the values; "[A]" differs from "[a]" only by
    // case.
    QTest::newRow("duplicate keys and sections")
        << QByteArray("[a]\nk=1\nk=2\n[b]\nx=1\n[a]\nk=3\nm=4\n[A]\nk=5\n") << true;
    QTest::newRow("keys without a group")
        << QByteArray("top=1\n[General]\nsecond=2\n[a]\nk=v\n[general]\nthird=3\n"
                      "[%General]\nreal=4\n")
        << true;
    QTest::newRow("comments, blanks and lines without a key")
        << QByteArray("; comment\n  \n[a] ; c\nk=v ; trailing\n;x=1\n\tm = w \njunk\n"
                      "[b]x=1\ny=2\n[c\nz=3\n")
        << true;
    QTest::newRow("CRLF line ends")
        << QByteArray("[a]\r\nk=v\r\nl=a, b\r\n\r\n[b]\r\nx=\"q\"\r\ny=wrap \\\r\nped\r\n") << true;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[a]\nk=v\n") << true;
    QTest::newRow("byte order mark, blanks and a comment before a section")
        << QByteArray("\xef\xbb\xbf  ; c\n [a]\nk=v\n") << true;
    // Lines of 200000 bytes and more, including a key surrounded by long runs of spaces.
    QTest::newRow("very long lines")
        << QByteArray("[long]\nv=" + QByteArray(200000, 'x') +
                      "\nl=" + QByteArray("a, ").repeated(50000) + "\n" + QByteArray(100000, ' ') +
                      "k=" + QByteArray(100000, ' ') + "v" + QByteArray(100000, ' ') + "\n")
        << true;
    QTest::newRow("a file the store wrote") << writtenByTheStore() << true;
    QTest::newRow("empty file") << QByteArray() << true;

    // From here on every row is one the reader must refuse.
    QTest::newRow("keys of two sections that meet")
        << QByteArray("[a]\nb\\c=1\n[a\\b]\nc=2\n") << false;
    QTest::newRow("a top-level key with a group in it")
        << QByteArray("a\\b=1\n[a]\nb=2\n") << false;
    QTest::newRow("serialised object and geometry")
        << QByteArray("[v]\nv=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nr=@Rect(1 2 3 4)\n") << false;
    QTest::newRow("list with a typed item") << QByteArray("[l]\na=a, @x\n") << false;
    QTest::newRow("bytes that are not UTF-8") << QByteArray("[a]\nk=\xfc\n") << false;
    QTest::newRow("byte order mark before a key")
        << QByteArray("\xef\xbb\xbf key=1\n[a]\nk=v\n") << false;
    QTest::newRow("byte order mark within") << QByteArray("[a]\nk=\xef\xbb\xbfv\n") << false;
    QTest::newRow("keys not in their filed form") << QByteArray("[a]\nk\\\\l=1\n\\m=2\n") << false;
    QTest::newRow("empty key") << QByteArray("[a]\n=1\n") << false;
    QTest::newRow("odd %-escape") << QByteArray("[a]\nk%4g=1\n") << false;
    QTest::newRow("empty section name") << QByteArray("[]\nk=1\n") << false;
}

void TestIniReader::readsAsQSettingsReads()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, readHere);
    // QSettings needs a file, while IniReader::read takes the bytes directly; both get the same
    // text.
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".fm");
    QVERIFY(writeFile(path, text));
    const std::optional<StoreData> read = IniReader::read(text);
    QCOMPARE(read.has_value(), readHere);
    // When the reader accepts the text, every key must carry the same type and value as it does
    // under QSettings.
    if (read)
        QCOMPARE(describe(read->groups()), describe(readByQSettings(path).groups()));
}

// Through the store: what the reader reads and what it leaves to QSettings.
void TestIniReader::storeOpensAsQSettingsRead()
{
    QFETCH(QByteArray, text);
    // The "store " prefix keeps these files apart from the first test's ".fm" files in the shared
    // directory.
    const QString path =
        dir.filePath(QStringLiteral("store ") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(writeFile(path, text));
    const StoreData expected = readByQSettings(path);
    // QSettings must find some key unless the text is blank, so a row cannot pass by both sides
    // reading nothing.
    QVERIFY(!expected.groups().isEmpty() || text.trimmed().isEmpty());
    StoreData::Groups opened;
    {
        // The store is destroyed at the end of this scope, before the bytes are compared, so
        // anything it writes while closing would show.
        Settings store(path);
        for (const QString& group : expected.groups().keys())
            opened.insert(group, store.rawGroup(group));
        // Comparing the total key count catches keys the store has in groups that QSettings never
        // produced.
        QCOMPARE(store.rawAllKeys(QString()).size(), expected.keyCount());
    }
    QCOMPARE(describe(opened), describe(expected.groups()));
    // Opening wrote nothing back.
    QCOMPARE(readBytes(path), text);
}

QTEST_GUILESS_MAIN(TestIniReader)
#include "tst_inireader.moc"
