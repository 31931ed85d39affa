#include "core/db/db_definition_file.h"

#include "core/foundation/gzip_codec.h"

#include <stdexcept>

namespace DbDefinitionFile {

Value decode(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("the database definition is not Base64 text");
    const QByteArray json = gzip::decompress(*decoded);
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
