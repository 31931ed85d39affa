#include "core/db/db_definition_file.h"

#include "core/foundation/gzip_codec.h"

#include <stdexcept>

namespace DbDefinitionFile {
namespace {
// A database definition lists tables and columns: a few hundred kilobytes at most.
constexpr qsizetype kMaxUnpackedBytes = qsizetype(4) * 1024 * 1024;

QByteArray unpack(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("the database definition is not Base64 text");
    return gzip::decompress(*decoded, kMaxUnpackedBytes);
}

[[noreturn]] void notAnObject() { throw std::runtime_error("the database definition is not a JSON object"); }

} // namespace

Value decode(const QByteArray &text)
{
    const std::optional<Value> parsed = value::parse(unpack(text));
    if (!parsed || !parsed->is_object())
        notAnObject();
    return *parsed;
}

Value versionNumber(const QByteArray &text)
{
    const Value definition = decode(text);
    const Value *version = value::find(definition, "version");
    const Value *number = version ? value::find(*version, "version_number") : nullptr;
    return number ? *number : Value();
}

QByteArray encode(const Value &definition)
{
    return gzip::compress(QByteArray::fromStdString(definition.dump())).toBase64();
}

} // namespace DbDefinitionFile
