#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Settings;
class ProjectRecords;

// The read-only commands of the command layer: GET, the key listing and
// HELP. Holds no state; it reads the store and the records.
class KeyQueries
{
public:
    KeyQueries(const Settings& store, const ProjectRecords& records);

    QVariant get(const QString& keyPath) const;
    QStringList knownKeys(const QString& path) const;
    QString help(const QString& path) const;

private:
    QVariant boardValue(const QString& keyPath) const;
    static QVariant normalValue(const QString& keyPath, const QVariant& stored);

    const Settings& store;
    const ProjectRecords& records;
};
