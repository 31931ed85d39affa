#pragma once

#include "core/db/generic_entity.h"

#include <functional>
#include <memory>

// Maps a record class name ("MenuPath") to the functions that build the record from a row and,
// where a class has one, its object-map form. Used on the UI thread only.
namespace RecordRegistry {

using FromMap = std::function<std::unique_ptr<GenericEntity>(const Value &row)>;
// The row with its JSON columns decoded into objects, as a form of the record loads it.
using ToObjectMap = std::function<Value(const Value &row)>;

struct Entry {
    FromMap fromMap;
    ToObjectMap toObjectMap; // empty: the row itself is the object map
};

// A later registration of the same name replaces the earlier one.
void add(const QString &className, Entry entry);
[[nodiscard]] const Entry *find(const QString &className);

template <RecordClass T>
std::unique_ptr<GenericEntity> makeRecord(const Value &row)
{
    return std::make_unique<T>(T::fromMap(row));
}

template <RecordClass T>
Entry entryFor(ToObjectMap toObjectMap = {})
{
    return {&makeRecord<T>, std::move(toObjectMap)};
}

// Whether the entry reads rows with T::fromMap (rather than some other class registered under
// T's name): a reader that wants T values may then call T::fromMap itself, without a record on
// the heap per row.
template <RecordClass T>
bool readsRowsAs(const Entry &entry)
{
    using Reader = std::unique_ptr<GenericEntity> (*)(const Value &);
    const Reader *reader = entry.fromMap.template target<Reader>();
    return reader && *reader == &makeRecord<T>;
}

// Registers T unless its name is already known (keeps an object-map form added earlier).
template <RecordClass T>
void ensure()
{
    if (!find(QString::fromLatin1(T::kClassName)))
        add(QString::fromLatin1(T::kClassName), entryFor<T>());
}

namespace detail {
struct Registrar {
    Registrar(const QString &className, Entry entry) { add(className, std::move(entry)); }
};
} // namespace detail

} // namespace RecordRegistry

#define PONTUM_REGISTER_RECORD(Class)                                                                       \
    namespace {                                                                                             \
    const RecordRegistry::detail::Registrar registrar_##Class(QString::fromLatin1(Class::kClassName),      \
                                                              RecordRegistry::entryFor<Class>());          \
    }

#define PONTUM_REGISTER_RECORD_WITH_OBJECT_MAP(Class, objectMapFunction)                                    \
    namespace {                                                                                             \
    const RecordRegistry::detail::Registrar registrar_##Class(QString::fromLatin1(Class::kClassName),      \
                                                              RecordRegistry::entryFor<Class>(objectMapFunction)); \
    }
