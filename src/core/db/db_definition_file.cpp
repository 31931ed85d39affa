#include "core/db/db_definition_file.h"

#include "core/foundation/gzip_codec.h"

#include <stdexcept>

namespace DbDefinitionFile {
namespace {
// A database definition lists tables and columns: a few hundred kilobytes at most.
constexpr qsizetype kMaxUnpackedBytes = qsizetype(4) * 1024 * 1024;
} // namespace

Value decode(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("the database definition is not Base64 text");
    const QByteArray json = gzip::decompress(*decoded, kMaxUnpackedBytes);
    const std::optional<Value> parsed = value::parse(json);
    if (!parsed || !parsed->is_object())
        throw std::runtime_error("the database definition is not a JSON object");
    return *parsed;
}

QByteArray encode(const Value &definition)
{
    return gzip::compress(QByteArray::fromStdString(definition.dump())).toBase64();
}

} // namespace DbDefinitionFile
