#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

// A field of a page that the operator is typing into is his until he
// confirms it (Return, or leaving the field) or drops it (Escape). A page
// that draws its fields from the store again meanwhile (a remote client or
// the roll changed a key) does so under a Hold: the typed text comes back
// over the store's value, so Return writes what the operator typed and not
// a mix of both. Escape drops the typed text and shows the store's value,
// the one drawn last. A spin box takes typed digits only when they are
// confirmed (its arrows and the wheel still step at once), and while the
// operator types, a remote load or new project waits (OpenEditors).
class TypingGuard : public QObject
{
    Q_OBJECT
public:
    // Watches every line edit and spin box in root, root included. A page
    // calls it again for the fields it builds later; a field watched twice
    // is watched once.
    static void watch(QWidget* root);
    // Whether the operator has typed into the field (a line edit or a spin
    // box) since it last took or dropped what he typed.
    static bool isTyping(const QWidget* field);

    // Held while a page draws the fields in root from the store: the fields
    // the operator is typing into get his text back when it ends, and keep
    // what the page drew as the value Escape shows.
    class Hold
    {
    public:
        explicit Hold(QWidget* root);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        struct Typed
        {
            QPointer<QLineEdit> edit;
            QString text;
            int cursor = 0;
            int selectionStart = -1;
            int selectionLength = 0;
        };
        QList<Typed> typed;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TypingGuard(QWidget* root);

    void cover(QLineEdit* edit);
    static QLineEdit* editOf(QObject* field);
    static void showText(QLineEdit* edit, const QString& text);
};
