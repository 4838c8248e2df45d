/*
 * Resolves coding names to either the RDS table E.1 or a Qt codec, and checks whether a text has a
 * code for every character in that coding once its '#' escapes are decoded. decodeEscapes runs
 * first in both checks. It rewrites the text in place and returns where the escaped characters
 * landed, which hasE1Codes needs because an escaped character goes out as its own code rather than
 * through the table. Every codec lookup goes through codecNamed's per-thread cache.
 */
#include "settings/RdsCodings.h"

#include "settings/RdsCharset.h"

#include <QHash>
#include <QTextCodec>

namespace {

constexpr char16_t kMaxLatin1 = 0xFF;
constexpr quint8 kQuestionMark = 0x3F; // what figure E.1 sends for a character it lacks
constexpr int kShortEscapeDigits = 2;
constexpr int kLongEscapeDigits = 4;

// True when the count characters starting at from are all ASCII hex digits. A non-ASCII character
// reaches isxdigit as 0, so it never counts. The caller keeps from + count within the text.
bool isHexRun(const QString& text, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        if (!isxdigit(text.at(i).unicode() < 0x80 ? text.at(i).unicode() : 0))
            return false;
    }
    return true;
}

bool codecEncodes(QTextCodec* codec, const QString& text)
{
    // IgnoreHeader keeps the codec from adding a byte order mark of its own, and invalidChars
    // counts the characters the codec had no bytes for.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    codec->fromUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0;
}

} // namespace

QList<int> RdsCodings::decodeEscapes(QString& text, int maxDigits)
{
    QList<int> positions;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'#')
            continue;
        const int left = text.size() - i - 1;
        // For an escaped hash, one '#' is dropped and i then steps past the other, so "##41" ends
        // as the literal text "#41".
        if (left >= 1 && text.at(i + 1) == u'#') {
            text.remove(i, 1);
            continue;
        }
        if (left < 2)
            continue;
        // The longest hex run is tried first. With maxDigits 4, "#00E9" becomes U+00E9, while
        // "#E9zz" fails at 4 and 3 digits and takes "E9". The decoded character is never read
        // again, so "#23" leaves a plain '#'.
        for (int k = qMin(maxDigits, left); k >= 2; --k) {
            if (!isHexRun(text, i + 1, k))
                continue;
            const uint code = text.mid(i + 1, k).toUInt(nullptr, 16);
            text.replace(i, k + 1, QChar(char16_t(code)));
            positions.append(i);
            break;
        }
    }
    return positions;
}

bool RdsCodings::hasE1Codes(const QString& text, const QList<int>& escapes)
{
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // An escaped character is sent as its own code, so it only has to fit in a byte, whether
        // or not figure E.1 holds it.
        if (escapes.contains(i)) {
            if (c > kMaxLatin1)
                return false;
        } else if (c != u'?' && RdsCharset::toRds(c) == kQuestionMark) {
            return false;
        }
    }
    return true;
}

bool RdsCodings::usesE1Table(const QByteArray& name)
{
    return name.startsWith("E.1") || !codecNamed(name);
}

QTextCodec* RdsCodings::codecNamed(const QByteArray& name)
{
    // Null results are kept too, so each thread looks up a name that no codec answers to only
    // once.
    thread_local QHash<QByteArray, QTextCodec*> known;
    const auto it = known.constFind(name);
    if (it != known.cend())
        return *it;
    QTextCodec* codec = QTextCodec::codecForName(name);
    known.insert(name, codec);
    return codec;
}

bool RdsCodings::isKnown(const QByteArray& name, bool radioText)
{
    // An empty or unchosen name counts as known, because the encoder then takes its default.
    if (name.isEmpty() || name == kUnchosen)
        return true;
    if (name == "E.1" || name == "E.1 (Standard)")
        return radioText;
    return codecNamed(name) != nullptr;
}

bool RdsCodings::shortTextEncodes(QString text, const QByteArray& crt)
{
    const QList<int> escapes = decodeEscapes(text, kShortEscapeDigits);
    if (usesE1Table(crt))
        return hasE1Codes(text, escapes);
    return codecEncodes(codecNamed(crt), text);
}

bool RdsCodings::longTextEncodes(QString text, const QByteArray& name)
{
    decodeEscapes(text, kLongEscapeDigits);
    QTextCodec* codec = codecNamed(name);
    return codecEncodes(codec ? codec : codecNamed("UTF-8"), text);
}

bool RdsCodings::isUtf8Text(const QByteArray& name)
{
    QTextCodec* codec = codecNamed(name);
    return !codec || codec == codecNamed("UTF-8");
}
