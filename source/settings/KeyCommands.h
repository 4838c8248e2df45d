#pragma once

#include "settings/KeyInfo.h"
#include "settings/KeyRefusal.h"
#include "settings/RdsTextRoom.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

class ProjectReader;
class ProjectRecords;
class Settings;
class SourceWriter;

// The writing commands of the command layer (SET, ADD, DEL) with their
// checks and error texts. Keeps nothing from one command for the next: what
// a refusal names goes into the KeyRefusal the caller hands each command.
class KeyCommands
{
    Q_DECLARE_TR_FUNCTIONS(KeyCommands)

public:
    // markChanged marks the project as edited where keys go straight into
    // the file; reader reloads the records of the keys a command wrote.
    KeyCommands(Settings& store, const ProjectRecords& records, SourceWriter& sources,
                ProjectReader& reader, std::function<void()> markChanged);

    static QString resolveKey(QString keyPath, int* instance = nullptr);
    int setOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
               KeyRefusal& refusal);
    // What a SET did: its result code, and the value in the form its last
    // write stored it, or would have stored it when unchanged.
    struct SetResult
    {
        int code = KeyRefusal::NoError;
        QVariant written;
    };
    SetResult set(const QString& keyPath, const QVariant& value, bool notify, QObject* sender,
                  KeyRefusal& refusal);
    int add(const QString& keyPath, const QVariant& item, KeyRefusal& refusal);
    int del(const QString& keyPath, KeyRefusal& refusal);
    int readInteger(const QString& schemaKey, const QString& text, int& number,
                    KeyRefusal& refusal);
    static bool channelInstancesExist(const QString& prefix, const QList<int>& instances);
    // Whether every range of an instance list ("3-5" in "channel.3-5,7/gain")
    // has two ends that name instances that can be addressed. parseKey reads
    // "-1" as the range 0-1 and cuts "95-97" to 95 and 96; SET and GET refuse
    // such a list whole instead of reading or writing it in part.
    static bool instanceListValid(const QString& storedKey);

    // A coding name the encoder would replace by its default, or a text with
    // characters the source's coding has no code for; the refusal names the
    // coding in rule.name.
    static int checkText(const Settings& store, const QString& storedKey, const KeyInfo& info,
                         const QString& text, KeyRefusal& refusal);
    // As checkText() for a text of an RDS source (a domain with a coding:
    // CrtText, ErtText, LongPsText) in the coding given.
    static int checkCoded(int domain, const QString& text, const QByteArray& coding,
                          KeyRefusal& refusal);
    // Whether a text of an RDS source fits the room of its groups under the
    // source's stored settings; a refusal names the room.
    static bool textFits(const Settings& store, const QString& storedKey, const QString& text,
                         KeyRefusal& refusal);
    // As textFits() for a text (its RdsTextRoom field) under a layout read
    // before.
    static bool textFits(const RdsTextRoom::Layout& layout, const QString& field,
                         const QString& text, KeyRefusal& refusal);
    // Whether the AF method the source's afu chooses sends its manual list
    // whole: field is "afs" (value the list) or "afu" (value the bits), the
    // other read as stored. A field that does not read as an AF frequency
    // is never sent and not counted. The refusal says what is dropped.
    static bool afListSent(const Settings& store, const QString& storedKey, const QString& field,
                           const QString& value, KeyRefusal& refusal);
    // Why SET would refuse an edit of an RDS source's key for what goes on
    // air, checked against the source as stored: a text its groups could
    // not carry, a coding, scrolling or group under which a stored text would
    // go out cut or changed, eRT or RT+ in a group type RT+, eRT or an ODA
    // row already fills. SET's words for the refusal, empty when it would
    // take the value.
    QString editRefusal(const QString& storedKey, const QString& value);
    // eRT or RT+ (ertg, rtgrp) about to move to type: the rate moves with it
    // as on SET. Call before the new type is stored.
    void followGroupType(const QString& storedKey, int type);
    // Copies a list item with its sub-keys (eon/M/ps) to another number.
    static void moveListItem(Settings& store, const QString& from, const QString& to);

    static bool isDecimalInt(const QString& text, int* value = nullptr);
    // The last part of a key path, in lower case ("rds.1/PS" -> "ps").
    static QString lastPart(const QString& key);

private:
    // One write of a command besides its key and value.
    struct Write
    {
        explicit Write(KeyRefusal& refusal, bool dryRun = false) : refusal(refusal), dryRun(dryRun)
        {
        }

        KeyRefusal& refusal;
        // Set while a SET over several instances checks each before writing.
        bool dryRun = false;
        // Keys written along with the one named, to publish after the SET.
        QStringList followers;
    };

    int checkSingleText(const QString& storedKey, const KeyInfo& info, const QString& text,
                        KeyRefusal& refusal) const;
    int checkOnAir(const QString& key, const QString& schemaKey, const QString& value,
                   KeyRefusal& refusal);
    bool textsGoOutWhole(const QString& storedKey, const QString& schemaKey, const QString& value,
                         KeyRefusal& refusal);
    static QList<std::pair<QString, QString>> storedTexts(const Settings& store,
                                                          const QString& group);
    bool layoutKeepsTexts(const QString& storedKey, const QString& field, const QString& value,
                          KeyRefusal& refusal);
    static QStringList providerCarriers(const Settings& store, const QString& tmcGroup);
    static int checkProviderName(const Settings& store, const QString& storedKey,
                                 const QString& text, KeyRefusal& refusal);
    bool ertFlagMatches(const QString& storedKey, const QString& value, KeyRefusal& refusal);
    void followErtFlag(const QString& encKey, bool notify, QObject* sender, QStringList& followers);
    int writeOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                 QVariant& written, Write& write);
    bool frequencyInBand(const QString& usedKey, KeyRefusal& refusal);
    int checkListValue(const KeyInfo& info, const QString& text, QVariant& written,
                       KeyRefusal& refusal);
    bool namesTmcSource(qint64 number) const;
    bool sharesOdaGroup(const QString& storedKey, const QString& schemaKey, qint64 type,
                        KeyRefusal& refusal);
    bool odaRowTypeTaken(const QString& storedKey, const QString& rowText, KeyRefusal& refusal);
    void moveGroupRate(const QString& storedKey, const QString& schemaKey, int type);
    static int rdsNumberOf(const QString& storedKey);

    Settings& store;
    const ProjectRecords& records;
    SourceWriter& sources;
    ProjectReader& reader;
    const std::function<void()> markChanged;
};
