#pragma once

#include "core/foundation/value.h"

#include <QByteArray>

// The database definition file: Base64 text of a gzip stream of the UTF-8 JSON schema
// snapshot {"version": {...}, "data": {table: [column records]}}.
namespace DbDefinitionFile {

// Throws std::runtime_error when the text is not Base64 of gzip of a JSON object. Blanks and
// line breaks around the text are ignored.
[[nodiscard]] Value decode(const QByteArray &text);
// The value of "version"."version_number" (null when the definition has none). Throws as decode
// does.
[[nodiscard]] Value versionNumber(const QByteArray &text);
[[nodiscard]] QByteArray encode(const Value &definition);

} // namespace DbDefinitionFile
