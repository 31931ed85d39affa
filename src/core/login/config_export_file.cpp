#include "core/login/config_export_file.h"

#include "core/foundation/gzip_codec.h"
#include "core/login/config_import.h"

#include <stdexcept>

namespace ConfigExportFile {

Value decode(const QByteArray &text)
{
    QByteArray base64 = text.trimmed();
    base64.removeIf([](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; });
    if (base64.isEmpty())
        throw ConfigImportError(QStringLiteral("The file is empty."));
    const auto compressed = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!compressed)
        throw ConfigImportError(QStringLiteral("The file is not Base64 text."));
    QByteArray json;
    try {
        json = gzip::decompress(*compressed);
    } catch (const std::runtime_error &) {
        throw ConfigImportError(QStringLiteral("The compressed data of the file is damaged or cut short."));
    }
    std::optional<Value> map = value::parse(json);
    if (!map || !map->is_object())
        throw ConfigImportError(QStringLiteral("The file does not hold a configuration export."));
    return std::move(*map);
}

QByteArray encode(const Value &map)
{
    return gzip::compress(value::dump(map).toUtf8()).toBase64();
}

} // namespace ConfigExportFile
