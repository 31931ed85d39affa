#pragma once

#include "core/foundation/value.h"

#include <QByteArray>

// A configuration export file: Base64 text of a gzip stream of the UTF-8 JSON object
// {class name: {"items": [row, ...]}} that ConfigImport::importMap takes.
namespace ConfigExportFile {

// An export holds the whole configuration of an installation: far more than one application's
// standard file, yet a few kilobytes of gzip must not unpack into all memory.
inline constexpr qsizetype kMaxUnpackedBytes = qsizetype(256) * 1024 * 1024;

// Trims the text (line breaks inside it are allowed), then Base64, gzip, UTF-8 JSON. Throws
// ConfigImportError, saying why, for a text that is not Base64, a damaged or cut gzip stream, one
// that unpacks past `maxUnpacked` bytes, or content that is not one JSON object (nesting deeper
// than the JSON reader allows included).
[[nodiscard]] Value decode(const QByteArray &text, qsizetype maxUnpacked = kMaxUnpackedBytes);
// The file text of a map, which decode reads back to the same map.
[[nodiscard]] QByteArray encode(const Value &map);

} // namespace ConfigExportFile
