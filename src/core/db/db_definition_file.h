#pragma once

#include "core/foundation/value.h"

#include <QByteArray>

// The database definition file: Base64 text of a gzip stream of the UTF-8 JSON schema
// snapshot {"version": {...}, "data": {table: [column records]}}.
namespace DbDefinitionFile {

// Throws std::runtime_error when the text is not Base64 of gzip of a JSON object. Blanks and
// line breaks around the text are ignored.
[[nodiscard]] Value decode(const QByteArray &text);
// The value of "version"."version_number" (null when the definition has none). The check made at
// every start needs nothing else: the JSON is read only up to that value (the definition writes
// its version first), and the table definitions are never built. Throws as decode does when the
// text is not Base64 of gzip, or the JSON read up to there is damaged or not an object.
[[nodiscard]] Value versionNumber(const QByteArray &text);
[[nodiscard]] QByteArray encode(const Value &definition);

} // namespace DbDefinitionFile
