#pragma once

#include "settings/KeyInfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class FMSettings;
class ProjectRecords;
class Settings;
class SourceWriter;

// The writing commands of the command layer (SET, ADD, DEL) with their
// checks and error texts. Owns the rule of the key it resolved last, which
// the error texts name; a caller takes the text right after the command
// that failed, in the same thread.
class KeyCommands
{
    Q_DECLARE_TR_FUNCTIONS(KeyCommands)

public:
    // markChanged marks the project as edited where keys go straight into
    // the file.
    KeyCommands(FMSettings& store, const ProjectRecords& records, SourceWriter& sources,
                std::function<void()> markChanged);

    static QString resolveKey(QString keyPath, int* instance = nullptr);
    QString errorText(int code) const;
    int setOne(const QString& key, const QVariant& value, bool notify, QObject* sender);
    // lastWritten receives the value in the form the last write stored it,
    // or would have stored it when unchanged.
    int set(const QString& keyPath, const QVariant& value, bool notify, QObject* sender,
            QVariant& lastWritten);
    int add(const QString& keyPath, const QVariant& item);
    int del(const QString& keyPath);
    int readInteger(const QString& schemaKey, const QString& text, int& number);
    static bool channelInstancesExist(const QString& prefix, const QList<int>& instances);
    // Whether every range of an instance list ("3-5" in "channel.3-5,7/gain")
    // has two ends that name instances that can be addressed. parseKey reads
    // "-1" as the range 0-1 and cuts "95-97" to 95 and 96; SET and GET refuse
    // such a list whole instead of reading or writing it in part.
    static bool instanceListValid(const QString& storedKey);
    static QString itemRefusal(const QString& schemaKey, const QString& text);

    // A coding name the encoder would replace by its default, or a text with
    // characters the source's coding has no code for; the refusal names the
    // coding in rule().name.
    int checkText(const QString& storedKey, const KeyInfo& info, const QString& text);
    // Whether a text of an RDS source fits the room of its groups under the
    // source's stored settings; a refusal names the room.
    bool textFits(const QString& storedKey, const QString& text);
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
    // The error text of code for a value refused by rule, in field (from 0,
    // or -1 for the whole value), as errorText() gives it after a command.
    QString refusalText(int code, const KeyInfo& rule, int field);
    const KeyInfo& rule() const { return keyInfo; }
    // Copies a list item with its sub-keys (eon/M/ps) to another number.
    void moveListItem(const QString& from, const QString& to);

    static QString limitTextOf(const KeyInfo& rule);
    // The rule a refusal names for a group type that owner (eRT, RT+, TMC)
    // already fills.
    static KeyInfo ownedTypeRule(const QString& owner);
    static QString codingWord(int domain, const QByteArray& coding);
    // The coding a text of an RDS source goes out in, as the file holds it.
    static QByteArray codingOf(const Settings& store, const QString& storedKey, int domain);
    static bool isDecimalInt(const QString& text, int* value = nullptr);
    // The last part of a key path, in lower case ("rds.1/PS" -> "ps").
    static QString lastPart(const QString& key);

private:
    QString codeText(int code) const;
    int checkOnAir(const QString& key, const QString& schemaKey, const QString& value);
    bool textsGoOutWhole(const QString& storedKey, const QString& schemaKey, const QString& value);
    QList<std::pair<QString, QString>> storedTexts(const QString& group) const;
    bool layoutKeepsTexts(const QString& storedKey, const QString& field, const QString& value);
    QStringList providerCarriers(const QString& tmcGroup) const;
    int checkProviderName(const QString& storedKey, const QString& text);
    bool ertFlagMatches(const QString& storedKey, const QString& value);
    void followErtFlag(const QString& encKey, bool notify, QObject* sender);
    bool afListSent(const QString& storedKey, const QString& field, const QString& value);
    int writeOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                 QVariant& written);
    bool frequencyInBand(const QString& usedKey);
    int checkListValue(const KeyInfo& info, const QString& text, QVariant& written);
    bool namesTmcSource(qint64 number) const;
    bool sharesOdaGroup(const QString& storedKey, const QString& schemaKey, qint64 type);
    bool odaRowTypeTaken(const QString& storedKey, const QString& rowText);
    void moveGroupRate(const QString& storedKey, const QString& schemaKey, int type);
    static int rdsNumberOf(const QString& storedKey);
    QString limitText() const;
    // Takes the rule that a refusal of the next check names, as a whole key.
    void takeRule(const KeyInfo& rule);

    FMSettings& store;
    const ProjectRecords& records;
    SourceWriter& sources;
    const std::function<void()> markChanged;

    // Schema entry of the key resolved last; after a refused list item, the
    // rule of the field that broke it.
    KeyInfo keyInfo;
    // The field of a list item that a refusal names (from 0), or -1.
    int errorField = -1;
    // A refusal worded by the check that made it, in place of the rule's.
    QString refusal;
    // The instance a SET over several refused, as the error names it.
    QString failedKey;
    // Set while a SET over several instances checks each before writing.
    bool dryRun = false;
    // Keys a SET wrote along with the one named, to publish after it.
    QStringList followers;
};
