#include "settings/IniText.h"

#include <QStringEncoder>

namespace {

bool isHexDigit(uint c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isPlainKeyChar(uint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

char hexDigitUpper(uint value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// The escape of a control character; 0 for none of its own.
char escapeLetterOf(uint c)
{
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '\v':
        return 'v';
    default:
        return 0;
    }
}

} // namespace

bool IniText::canWrite(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool IniText::canWrite(const StoreData::Groups& groups)
{
    for (const StoreData::Group& group : groups)
        for (const QVariant& value : group)
            if (!canWrite(value))
                return false;
    return true;
}

QByteArray IniText::groupText(const QString& group, const StoreData::Group& keys, bool first)
{
    QByteArray out;
    if (!first)
        out += '\n';
    QByteArray section;
    appendKey(group, section);
    if (section.isEmpty())
        out += "[General]";
    else if (section.compare("general", Qt::CaseInsensitive) == 0)
        out += "[%General]";
    else
        out += '[' + section + ']';
    out += '\n';
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        appendKey(it.key(), out);
        out += '=';
        appendValue(it.value(), out);
        out += '\n';
    }
    return out;
}

// '/' separates groups; other characters beyond letters, digits and "_-."
// as %XX or %UXXXX.
void IniText::appendKey(const QString& key, QByteArray& out)
{
    for (const QChar qc : key) {
        uint c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if (isPlainKeyChar(c)) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hexDigitUpper(c >> 4);
            out += hexDigitUpper(c);
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigitUpper(c >> shift);
        }
    }
}

void IniText::appendValue(const QVariant& value, QByteArray& out)
{
    if (value.metaType().id() != QMetaType::QStringList) {
        appendText(textOf(value), out);
        return;
    }
    const QStringList items = value.toStringList();
    // An empty list and a list of one empty text must read back apart.
    if (items.isEmpty())
        out += "@Invalid()";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i != 0)
            out += ", ";
        appendText(textOf(items.at(i)), out);
    }
}

// A text starting with '@' would read as a typed value: its '@' is doubled.
QString IniText::textOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("@ByteArray(") + QLatin1StringView(bytes) + QLatin1Char(')');
    }
    QString text = value.toString();
    if (text.contains(QChar::Null))
        return QStringLiteral("@String(") + text + QLatin1Char(')');
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    return text;
}

// Backslash escapes for control characters, quotes and backslashes, UTF-8
// for the rest (byte arrays keep to \x escapes beyond ASCII), and quotes
// around a text holding ';', ',' or '=' or starting or ending in a blank.
void IniText::appendText(const QString& text, QByteArray& out)
{
    const bool bytes = text.startsWith(QLatin1String("@ByteArray("));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // After a \x escape a hex digit would read as part of it.
    bool escapeNextIfHexDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qc : text) {
        const uint c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeNextIfHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        if (c == 0) {
            out += "\\0";
            escapeNextIfHexDigit = true;
        } else if (const char letter = escapeLetterOf(c)) {
            out += '\\';
            out += letter;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c <= 0x1F || (c >= 0x7F && bytes)) {
            out += "\\x" + QByteArray::number(c, 16);
            escapeNextIfHexDigit = true;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += toUtf8(QStringView(&qc, 1));
        }
    }
    if (needsQuotes ||
        (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}
