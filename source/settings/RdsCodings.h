#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QTextCodec;

// The character codings of the RDS texts as the encoder resolves their
// names, for the store's rules and the encoder alike: a name is the RDS
// table E.1 ("E.1 ..."), a codec Qt knows, or the reader's "0" for a source
// that never chose one. What the store takes is what the encoder sends in.
class RdsCodings
{
public:
    // The name a source has until one is chosen (or an empty one): E.1 for
    // RadioText, UTF-8 for eRT and the long PS.
    static constexpr char kUnchosen[] = "0";

    // Replaces "##" by '#' and "#hh" (up to maxDigits hexadecimal digits) by
    // the character with that code; returns the positions of those characters.
    static QList<int> decodeEscapes(QString& text, int maxDigits);
    // False when a character of the text has no byte in figure E.1, so that
    // the encoder sends '?' in its place, or an escape names a code above 0xFF.
    static bool hasE1Codes(const QString& text, const QList<int>& escapes);

    // True when the name selects the built-in E.1 table: "E.1...", and any
    // name that no codec answers to.
    static bool usesE1Table(const QByteArray& name);
    // QTextCodec::codecForName takes Qt's global codec lock on every call,
    // which the four board threads then wait for in turn; each thread keeps
    // the codecs it has looked up (Qt keeps a codec until the end).
    static QTextCodec* codecNamed(const QByteArray& name);
    // Whether a coding name is one the encoder of that text knows, whole,
    // rather than one it replaces by its default: the RadioText (and the
    // short texts sent in its coding) knows the table E.1 by the names
    // "E.1" and "E.1 (Standard)" the RDS page writes; eRT and the long PS
    // know codecs only and would send "E.1" as UTF-8.
    static bool isKnown(const QByteArray& name, bool radioText);

    // Whether eRT or the long PS goes out in UTF-8 under the name (UTF-8
    // for a name no codec answers to): the flag 3A announces with eRT.
    static bool isUtf8Text(const QByteArray& name);
    // Whether every character of a short text or a RadioText (two-digit
    // escapes) has a code in the coding crt names.
    static bool shortTextEncodes(QString text, const QByteArray& crt);
    // The same for eRT and the long PS (four-digit escapes) in their codec,
    // UTF-8 for an unknown name.
    static bool longTextEncodes(QString text, const QByteArray& name);
};
