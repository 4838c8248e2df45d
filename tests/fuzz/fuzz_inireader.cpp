// The store's own reader of project files against QSettings: any text the
// reader takes must give the keys and values, of the same types, that
// QSettings gives for the same bytes; a text it leaves to QSettings is
// fine. A difference stops the run with both readings printed.
#include "FuzzKit.h"

#include "settings/IniReader.h"

#include <QSettings>

#include <cstdio>
#include <cstdlib>

namespace {

StoreData readByQSettings(const QString& path)
{
    StoreData values;
    QSet<QString> texts;
    const QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        values.set(key, file.value(key), texts);
    return values;
}

// Equal values of different types (a text and a list of one text) differ.
bool sameValues(const StoreData::Groups& ours, const StoreData::Groups& theirs)
{
    if (ours.keys() != theirs.keys())
        return false;
    for (auto group = ours.cbegin(); group != ours.cend(); ++group) {
        const StoreData::Group& other = theirs[group.key()];
        if (group->keys() != other.keys())
            return false;
        for (auto it = group->cbegin(); it != group->cend(); ++it) {
            const QVariant& value = other[it.key()];
            if (it->metaType() != value.metaType() || *it != value)
                return false;
        }
    }
    return true;
}

void print(const char* title, const StoreData::Groups& groups)
{
    std::fprintf(stderr, "%s:\n", title);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        for (auto it = group->cbegin(); it != group->cend(); ++it)
            std::fprintf(stderr, "  [%s] %s = %s %s\n", qPrintable(group.key()),
                         qPrintable(it.key()), it->typeName(),
                         qPrintable(it->toStringList().join(QLatin1Char('|'))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzKit::bytes(data, size);
    const std::optional<StoreData> ours = IniReader::read(bytes);
    if (ours) {
        const StoreData theirs =
            readByQSettings(FuzzKit::inputFile(QStringLiteral("input.fm"), bytes));
        if (!sameValues(ours->groups(), theirs.groups())) {
            print("IniReader", ours->groups());
            print("QSettings", theirs.groups());
            std::abort();
        }
    }
    FuzzKit::endInput();
    return 0;
}
