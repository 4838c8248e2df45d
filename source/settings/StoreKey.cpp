#include "settings/StoreKey.h"

#include <QStringList>

#include <algorithm>

// Whether normalize() would hand the key back as it is: the keys the
// boards publish thousands of times a second come in their stored form
// and need no copy. Lower case, the first separator a '.', the others '/';
// a single separator after a number would become a '/', so a key with one
// separator counts only when it starts with a letter.
bool StoreKey::isStoredForm(QStringView key)
{
    qsizetype separators = 0;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z'))
            return false;
        if (u != u'.' && u != u'/')
            continue;
        if ((separators == 0) != (u == u'.'))
            return false;
        ++separators;
    }
    return separators != 1 || (key.front() >= u'a' && key.front() <= u'z');
}

QString StoreKey::normalize(QString key)
{
    if (isStoredForm(key))
        return key;
    key.replace(QLatin1Char('.'), QLatin1Char('/'));
    const qsizetype first = key.indexOf(QLatin1Char('/'));
    if (first >= 0) {
        key[first] = QLatin1Char('.');
        if (key.indexOf(QLatin1Char('/'), first + 1) < 0) {
            bool isNumber = false;
            const int number = key.left(first).toInt(&isNumber, 10);
            if (isNumber && number != 0)
                key[first] = QLatin1Char('/');
        }
    }
    return key.toLower();
}

QString StoreKey::shown(QString storedKey)
{
    return storedKey.replace(QLatin1Char('/'), QLatin1Char('.'));
}

QList<int> StoreKey::parse(const QString& storedKey, QString& prefix, QString& rest)
{
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'));
    prefix = dot < 0 ? QString() : storedKey.left(dot + 1).toLower();
    rest = (slash < 0 || slash < dot + 2) ? QString() : storedKey.mid(slash).toLower();

    QList<int> instances;
    if (dot < 0)
        return instances;
    const QString instanceText =
        slash < 0 || slash < dot ? storedKey.mid(dot + 1) : storedKey.mid(dot + 1, slash - dot - 1);
    const auto readNumber = [](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        return ok ? value : 0;
    };
    for (const QString& item : instanceText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.contains(QLatin1Char('-'))) {
            instances.append(readNumber(item));
            continue;
        }
        const QStringList bounds = item.split(QLatin1Char('-'));
        const int a = readNumber(bounds.value(0));
        const int b = readNumber(bounds.value(1));
        if (a > b || a > kMaxInstance)
            continue;
        // Clamped before walking, so a huge range costs no more than 1-96.
        for (int v = std::max(a, 1); v <= std::min(b, kMaxInstance); ++v)
            instances.append(v);
    }
    return instances;
}

QString StoreKey::groupOf(const QString& storedKey)
{
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'));
    return slash < 0 ? storedKey : storedKey.left(slash);
}

QString StoreKey::firstWordOf(const QString& storedKey)
{
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    return dot < 0 ? storedKey : storedKey.left(dot);
}

QString StoreKey::wildFormOf(const QString& storedKey)
{
    // The instance part runs from the first '.' to the first '/', or to the
    // end of a group key, so "rds.*" hears every key of every RDS source.
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash < dot)
        return {};
    const QString rest = slash < 0 ? QString() : storedKey.mid(slash);
    return storedKey.left(dot + 1) + QLatin1Char('*') + rest;
}
