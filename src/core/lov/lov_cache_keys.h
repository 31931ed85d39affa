#pragma once

#include <QString>

#include <optional>

// Keys under which fetched lists of values are cached for the whole run. An absent part is
// written as the text "null", so a list looked up without an entity path has a key of its own.
namespace LovCacheKeys {

// instance code, "-", entity path, "-", field name
[[nodiscard]] QString forInstanceAndPath(const std::optional<QString> &instanceCode,
                                         const std::optional<QString> &entityPath, const QString &fieldName);
// entity path, "-", field name
[[nodiscard]] QString forPath(const std::optional<QString> &entityPath, const QString &fieldName);
// instance code, "-", field name
[[nodiscard]] QString forInstance(const std::optional<QString> &instanceCode, const QString &fieldName);

} // namespace LovCacheKeys
