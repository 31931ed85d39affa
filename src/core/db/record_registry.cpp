#include "core/db/record_registry.h"

#include <QHash>

namespace {

QHash<QString, RecordRegistry::Entry> &entries()
{
    static QHash<QString, RecordRegistry::Entry> all;
    return all;
}

} // namespace

namespace RecordRegistry {

void add(const QString &className, Entry entry)
{
    entries().insert(className, std::move(entry));
}

const Entry *find(const QString &className)
{
    const auto &all = entries();
    const auto it = all.constFind(className);
    return it == all.constEnd() ? nullptr : &*it;
}

} // namespace RecordRegistry
