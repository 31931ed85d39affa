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
Entry entryFor(ToObjectMap toObjectMap = {})
{
    return {[](const Value &row) -> std::unique_ptr<GenericEntity> { return std::make_unique<T>(T::fromMap(row)); },
            std::move(toObjectMap)};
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
