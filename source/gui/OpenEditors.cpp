/*
 * Keeps guarded pointers to open editors and prunes the deleted ones before each change or count,
 * so count() sees only live editors, each listed once.
 */
#include "gui/OpenEditors.h"

#include <QList>
#include <QPointer>

namespace {

// Editors are opened and closed in the GUI thread only.
QList<QPointer<QObject>>& editors()
{
    static QList<QPointer<QObject>> open;
    return open;
}

void dropDeleted()
{
    editors().removeIf([](const QPointer<QObject>& editor) { return editor.isNull(); });
}

} // namespace

void OpenEditors::opened(QObject* editor)
{
    dropDeleted();
    // A null editor is ignored, and a repeat open adds no second entry.
    if (editor && !editors().contains(editor))
        editors().append(editor);
}

void OpenEditors::closed(QObject* editor)
{
    editors().removeAll(editor);
    dropDeleted();
}

int OpenEditors::count()
{
    dropDeleted();
    return int(editors().size());
}
