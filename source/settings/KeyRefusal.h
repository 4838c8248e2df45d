#pragma once

#include "settings/KeyInfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// What the error text of a command of the command layer (SET, ADD, DEL)
// names: the rule of the key the command resolved (after a refused list
// item, the rule of the field that broke it), that field, the words of the
// check that refused the value, and the instance of a SET over several that
// was refused. Each command fills one of its own.
class KeyRefusal
{
    Q_DECLARE_TR_FUNCTIONS(KeyRefusal)

public:
    // The result codes of the command layer.
    enum Code
    {
        NoError = 0,
        UnknownKey = 1,
        OutOfRange = 2,
        Unchanged = 3,
        WrongCount = 4,
        NotAList = 5,
        NotSet = 6,
        UseAdd = 7,
        NoSource = 8,
    };

    KeyRefusal() = default;
    explicit KeyRefusal(const KeyInfo& rule, int field = -1);

    // The error text of code, naming what this refusal holds.
    QString text(int code) const;
    // Takes the rule that the refusal of the next check names, as a whole
    // key; the words of an earlier check go.
    void takeRule(const KeyInfo& rule);

    // The limit a refused value broke, in the words of the rule that holds it.
    static QString limitTextOf(const KeyInfo& rule);
    // The rule a refusal names for a group type that owner (eRT, RT+, TMC)
    // already fills.
    static KeyInfo ownedTypeRule(const QString& owner);
    // The coding a text goes out in, as a refusal names it.
    static QString codingWord(int domain, const QByteArray& coding);
    // Why the encoder could not carry an item of a list key ("rds.oda.")
    // as given, in the words of a refused SET; empty when it can.
    static QString itemRefusal(const QString& schemaKey, const QString& text);

    KeyInfo rule;
    // The field of a list item that the refusal names (from 0), or -1.
    int field = -1;
    // The words of the check that refused the value, in place of the rule's.
    QString wording;
    // The instance a SET over several refused, as the error names it.
    QString key;

private:
    QString codeText(int code) const;
};
