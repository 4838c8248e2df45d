#include "settings/IniReader.h"

#include <QByteArray>
#include <QStringList>

namespace {

constexpr char kUtf8Bom[] = "\xef\xbb\xbf";

// The bytes QSettings' line reader skips between lines, and those it looks
// at within one.
bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The character of a one-letter escape ("\n"); 0 for none.
char escapedCharacter(char letter)
{
    switch (letter) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return letter;
    default:
        return 0;
    }
}

void chopTrailingBlanks(QString& text, qsizetype limit)
{
    qsizetype size = text.size();
    while (size > limit && (text.at(size - 1) == u' ' || text.at(size - 1) == u'\t'))
        --size;
    text.truncate(size);
}

void appendUtf8(QString& text, QByteArrayView bytes)
{
    if (text.isEmpty())
        text = QString::fromUtf8(bytes);
    else
        text += QString::fromUtf8(bytes);
}

} // namespace

std::optional<StoreData> IniReader::read(QByteArrayView text)
{
    const bool markFirst = text.startsWith(kUtf8Bom);
    if (markFirst)
        text = text.sliced(3);
    // QSettings decodes a value piece by piece with a decoder that drops a
    // byte order mark at its start: bytes that are not UTF-8, and marks
    // within the text, read there as they would not here.
    if (!text.isValidUtf8() || text.contains(QByteArrayView(kUtf8Bom)))
        return std::nullopt;
    IniReader reader(text);
    // QSettings finds the sections after the mark but reads the keys before
    // the first one with the mark in front of the first key's name.
    reader.keysBeforeSectionsRead = !markFirst;
    if (!reader.readAll())
        return std::nullopt;
    return std::move(reader.values);
}

bool IniReader::readAll()
{
    QByteArrayView line;
    qsizetype equalsPos = -1;
    while (nextLine(line, equalsPos)) {
        if (line.startsWith('[')) {
            if (!openSection(line))
                return false;
        } else if (equalsPos >= 0 && !readKey(line, equalsPos)) {
            return false;
        }
        // A line with no '=' holds no key: QSettings passes over it.
    }
    if (group != nullptr)
        group->shareNames(keyLists);
    return true;
}

// A line ends at a line break outside quotes or at a ';' within it (the
// rest, up to the break, is a comment); a '\' takes the byte after it into
// the line, a line break too. equalsPos: the first '=' outside quotes,
// within line, or -1.
bool IniReader::nextLine(QByteArrayView& line, qsizetype& equalsPos)
{
    const qsizetype size = text.size();
    bool inQuotes = false;
    equalsPos = -1;
    qsizetype lineStart = position;
    while (lineStart < size && isLineSpace(text[lineStart]))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        const char c = text[i++];
        if (!isLineSpecial(c))
            continue;
        if (c == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = text[i++];
                if (i < size &&
                    ((escaped == '\n' && text[i] == '\r') || (escaped == '\r' && text[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == lineStart + 1) {
            // A ';' opening a line: a comment up to the line's end.
            while (i < size && text[i] != '\n' && text[i] != '\r')
                ++i;
            while (i < size && isLineSpace(text[i]))
                ++i;
            lineStart = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    position = i;
    line = text.sliced(lineStart, i - lineStart);
    if (equalsPos >= 0)
        equalsPos -= lineStart;
    return !line.isEmpty();
}

// QSettings reads the top level first and then the sections in the order
// of their names, each whole; a key of one section can meet one of another
// only when a name holds a '/', and then the order decides which value
// stays. Such a file is left to QSettings; within one section (and within
// sections of one name, which it joins) the later line wins, here as there.
bool IniReader::openSection(QByteArrayView line)
{
    qsizetype close = line.indexOf(']');
    if (close < 0)
        close = line.size();
    const QByteArrayView name = line.first(close).sliced(1).trimmed();
    keysBeforeSectionsRead = true;
    if (group != nullptr)
        group->shareNames(keyLists);
    group = nullptr;
    section.clear();
    inSection = qstrnicmp(name.data(), name.size(), "general", -1) != 0;
    if (!inSection)
        return true;
    if (qstrnicmp(name.data(), name.size(), "%general", -1) == 0)
        section = QString::fromLatin1(name.sliced(1));
    else if (!unescapedKey(name, section))
        return false;
    return !section.isEmpty() && !section.contains(u'/');
}

bool IniReader::readKey(QByteArrayView line, qsizetype equalsPos)
{
    if (!keysBeforeSectionsRead)
        return false;
    QString name;
    if (!unescapedKey(line.first(equalsPos).trimmed(), name) || !isFiledKey(name))
        return false;
    if (!inSection && name.contains(u'/'))
        return false;
    QVariant value;
    if (!valueOf(line.sliced(equalsPos + 1), value))
        return false;
    if (group == nullptr)
        group = &values.groupToFill(inSection ? section : QString());
    StoreData::insertShared(*group, name, value, texts);
    return true;
}

// As QSettings: the key is UTF-8; '\' stands for '/', %XX and %UXXXX for
// the character of that code.
bool IniReader::unescapedKey(QByteArrayView key, QString& result)
{
    // Most keys hold no escape: taken whole, not character by character.
    if (!key.contains('\\') && !key.contains('%')) {
        result += QString::fromUtf8(key);
        return true;
    }
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    result.reserve(result.size() + size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        // QSettings reads a short or odd escape in ways of its own.
        if (first + digits > size)
            return false;
        char16_t code = 0;
        for (int d = 0; d < digits; ++d) {
            const int digit = hexValue(decoded.at(first + d).unicode());
            if (digit < 0)
                return false;
            code = char16_t(code * 16 + digit);
        }
        result += QChar(code);
        i = first + digits;
    }
    return true;
}

// QSettings lists such a key but cannot look it up under the same name.
bool IniReader::isFiledKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') &&
           !key.contains(QLatin1String("//"));
}

bool IniReader::valueOf(QByteArrayView raw, QVariant& value)
{
    QString text;
    QStringList list;
    switch (unescapedTexts(raw, text, list)) {
    case Texts::Unread:
        return false;
    case Texts::One:
        return typedValue(text, value);
    case Texts::List:
        break;
    }
    for (QString& item : list) {
        if (!item.startsWith(u'@'))
            continue;
        // QSettings makes a list with any other '@' item a list of values.
        if (!item.startsWith(QLatin1String("@@")))
            return false;
        item.remove(0, 1);
    }
    value = list;
    return true;
}

// Blanks around a text go, except within quotes or before an escape; a
// ',' outside quotes separates the texts of a list. An escape or a value
// ending in the middle of one keeps the blanks before it.
IniReader::Texts IniReader::unescapedTexts(QByteArrayView raw, QString& current, QStringList& list)
{
    const qsizetype size = raw.size();
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    bool chopAtEnd = true;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    skipBlanks();
    qsizetype chopLimit = current.size();
    while (i < size) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= size) {
                chopAtEnd = false;
                break;
            }
            const char letter = raw[i++];
            // Half a UTF-8 sequence would follow: QSettings' decoder takes
            // the rest as it comes.
            if (uchar(letter) >= 0x80)
                return Texts::Unread;
            if (const char plain = escapedCharacter(letter)) {
                current += QLatin1Char(plain);
            } else if (letter == 'x' && i < size && hexValue(uchar(raw[i])) >= 0) {
                char16_t code = 0;
                while (i < size && hexValue(uchar(raw[i])) >= 0)
                    code = char16_t((code << 4) + hexValue(uchar(raw[i++])));
                current += QChar(code);
            } else if (letter == 'x' && i >= size) {
                chopAtEnd = false;
                break;
            } else if (octValue(letter) >= 0) {
                char16_t code = char16_t(octValue(letter));
                while (i < size && octValue(raw[i]) >= 0)
                    code = char16_t((code << 3) + octValue(raw[i++]));
                current += QChar(code);
            } else if ((letter == '\n' || letter == '\r') && i < size &&
                       (raw[i] == '\n' || raw[i] == '\r') && raw[i] != letter) {
                // An escaped line break of two bytes.
                ++i;
            }
            // A number escape that runs to the end keeps the blanks too.
            if (i >= size && (letter == 'x' || octValue(letter) >= 0)) {
                chopAtEnd = false;
                break;
            }
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = current.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks(current, chopLimit);
            isList = true;
            list.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype end = i + 1;
            while (end < size && raw[end] != '\\' && raw[end] != '"' && raw[end] != ',')
                ++end;
            appendUtf8(current, raw.sliced(i, end - i));
            i = end;
        }
    }
    if (chopAtEnd && !quoted)
        chopTrailingBlanks(current, chopLimit);
    if (isList)
        list.append(current);
    return isList ? Texts::List : Texts::One;
}

// QSettings' @-forms: the store writes byte arrays, texts holding a NUL,
// empty lists and texts starting with '@'. Serialised objects and the
// geometry forms are left to QSettings.
bool IniReader::typedValue(const QString& text, QVariant& value)
{
    if (!text.startsWith(u'@')) {
        value = text;
        return true;
    }
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray("))) {
            value = QStringView(text).sliced(11).chopped(1).toLatin1();
            return true;
        }
        if (text.startsWith(QLatin1String("@String("))) {
            value = QStringView(text).sliced(8).chopped(1).toString();
            return true;
        }
        if (text == QLatin1String("@Invalid()")) {
            value = QVariant();
            return true;
        }
        return false;
    }
    value = text.startsWith(QLatin1String("@@")) ? text.sliced(1) : text;
    return true;
}
