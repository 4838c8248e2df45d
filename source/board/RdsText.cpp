/*
 * Turns the user's texts into air bytes: one byte per character through the E.1 table of
 * RdsCharset, or through a QTextCodec with an optional byte order mark. Escape decoding, codec
 * lookup and the E.1 checks pass straight on to RdsCodings. toRdsText runs the E.1 path back into
 * characters as a preview.
 */
#include "board/RdsText.h"

#include "settings/RdsCharset.h"
#include "settings/RdsCodings.h"

#include <QTextCodec>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kMaxLatin1 = 0xFF;

QByteArray encodeWithoutHeader(QTextCodec* codec, const QString& text, int* invalid)
{
    // IgnoreHeader keeps a codec that writes a byte order mark by itself, such as UTF-16, from
    // putting one in front; invalid receives the count of characters the codec had no bytes for.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (invalid)
        *invalid = state.invalidChars;
    return bytes;
}

bool codecWritesHeader(QTextCodec* codec)
{
    const QString probe(QStringLiteral("a"));
    // Encodes one letter with and without the header, so the results differ only for a codec that
    // prepends something of its own.
    return codec->fromUnicode(probe) != encodeWithoutHeader(codec, probe, nullptr);
}

} // namespace

QList<int> RdsText::decodeEscapes(QString& text, int maxDigits)
{
    return RdsCodings::decodeEscapes(text, maxDigits);
}

QByteArray RdsText::encodeWithCodec(const QString& text, bool* complete, bool byteOrderMark,
                                    QTextCodec* codec)
{
    // Without a codec the text goes out as UTF-8, which has bytes for every character, and
    // byteOrderMark is ignored.
    if (!codec) {
        if (complete)
            *complete = true;
        return text.toUtf8();
    }
    const bool writesHeader = codecWritesHeader(codec);
    int invalid = 0;
    QByteArray bytes;
    if (writesHeader && byteOrderMark) {
        QTextCodec::ConverterState state;
        bytes = codec->fromUnicode(text.constData(), text.size(), &state);
        invalid = state.invalidChars;
    } else {
        bytes = encodeWithoutHeader(codec, text, &invalid);
    }
    // A codec that writes no header gets U+FEFF encoded and prepended, but only when that yields
    // bytes without error and the text does not already begin with them, so a text starting with
    // U+FEFF keeps a single mark.
    if (byteOrderMark && !writesHeader) {
        int bomInvalid = 0;
        const QByteArray bom =
            encodeWithoutHeader(codec, QString(QChar(kByteOrderMark)), &bomInvalid);
        if (bomInvalid == 0 && !bom.isEmpty() && !bytes.startsWith(bom))
            bytes.prepend(bom);
    }
    if (complete)
        *complete = invalid == 0;
    return bytes;
}

QByteArray RdsText::toE1(const QString& text, const QList<int>& escapes)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // An escaped character goes out as its own code, or 0 when that code does not fit a byte.
        if (escapes.contains(i))
            bytes.append(char(c <= kMaxLatin1 ? c : 0));
        else
            bytes.append(char(RdsCharset::toRds(c)));
    }
    return bytes;
}

bool RdsText::hasE1Codes(const QString& text, const QList<int>& escapes)
{
    return RdsCodings::hasE1Codes(text, escapes);
}

bool RdsText::usesE1Table(const QByteArray& codecName)
{
    return RdsCodings::usesE1Table(codecName);
}

QTextCodec* RdsText::codecNamed(const QByteArray& codecName)
{
    return RdsCodings::codecNamed(codecName);
}

QByteArray RdsText::toRdsCharset(const QString& text, const QList<int>& escapes,
                                 const QByteArray& crt, bool byteOrderMark)
{
    if (usesE1Table(crt))
        return toE1(text, escapes);
    return encodeWithCodec(text, nullptr, byteOrderMark, codecNamed(crt));
}

void RdsText::toRdsText(QString& text, bool bytesMode)
{
    // toE1 gives one byte per character of the decoded text, so each byte can replace the
    // character at its own index.
    const QList<int> escapes = decodeEscapes(text, kShortEscapeDigits);
    const QByteArray bytes = toE1(text, escapes);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto byte = quint8(bytes.at(i));
        text[i] = bytesMode ? QChar(char16_t(byte)) : QChar(RdsCharset::fromRds(byte));
    }
}

QString RdsText::hexView(const QByteArray& bytes, QChar separator)
{
    const QByteArray hex = bytes.toHex();
    QString view;
    // Two digits a byte and one separator between pairs: three bytes give six digits and two
    // separators, eight characters, within the nine reserved.
    view.reserve(hex.size() + hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (i > 0)
            view.append(separator);
        view.append(QLatin1Char(hex.at(i)));
        view.append(QLatin1Char(hex.at(i + 1)));
    }
    return view;
}

void RdsText::replaceTagMarkers(QString& text, const QMap<int, QString>& tagTexts)
{
    const QList<int> indexes = tagTexts.keys();
    for (auto index = indexes.crbegin(); index != indexes.crend(); ++index) {
        const QString marker = QLatin1Char('$') + QString::number(*index, 16).toUpper();
        text.replace(marker, tagTexts.value(*index));
    }
}
