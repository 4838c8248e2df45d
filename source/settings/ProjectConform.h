#pragma once

#include "settings/KeyInfo.h"
#include "settings/RdsTextRoom.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class KeyRefusal;
class Settings;

// The EON rows of a project a check found sent as written: for a source's
// number, a bit for each of its rows 0 to 31. A few bytes a source, not a
// node a row: what a large project's start holds for a moment stays with
// the program.
using CheckedEonRows = QHash<uint, quint32>;

// Brings the numbers, lists and texts of a project file into the schema's
// ranges before they are read, with the checks SET applies: what SET
// refuses is never sent because a file held it. Holds no state.
class ProjectConform
{
public:
    explicit ProjectConform(Settings& store);

    // The EON rows it found sent as written, which the reader need not
    // check again.
    CheckedEonRows conformToSchema();
    // As conformToSchema() for the top-level groups named (as the store
    // lists them); the EON rows found sent as written are added to
    // eonRowsSent.
    void conformGroups(const QStringList& groups, CheckedEonRows& eonRowsSent);

private:
    // value: what the store holds under storedKey, which is schemaKey.
    void conformValue(const QString& storedKey, const QString& schemaKey, const KeyInfo& info,
                      const QVariant& value);
    // Whether the encoder sends the row or list as written.
    bool conformListValue(const QString& storedKey, const KeyInfo& info, const QVariant& value);
    // layout: the layout of the group's texts, read at its first text and
    // kept until a key of it is conformed.
    void conformText(const QString& storedKey, const KeyInfo& info, const QVariant& value,
                     std::optional<RdsTextRoom::Layout>& layout);
    bool textFits(const QString& storedKey, const QString& text,
                  std::optional<RdsTextRoom::Layout>& layout, KeyRefusal& room);
    bool textEncodes(const QString& storedKey, const KeyInfo& info, const QString& text,
                     std::optional<RdsTextRoom::Layout>& layout, KeyRefusal& coding);
    void conformOdaGroups(const QString& group);
    void conformErtFlag(const QString& group);
    void conformAfMethod(const QString& group);

    Settings& store;
};
