/*
 * Converts between the text of a configuration export file and the JSON map inside it. Reading
 * unpacks the text under a size limit and then parses it, turning each way this can fail into a
 * message for the user; writing runs the same steps backwards.
 */
#include "core/login/config_export_file.h"

#include "core/foundation/gzip_codec.h"
#include "core/login/config_import.h"

namespace ConfigExportFile {

Value decode(const QByteArray &text, qsizetype maxUnpacked)
{
    const gzip::UnpackedText unpacked = gzip::unpackBase64Text(text, maxUnpacked);
    if (unpacked.problem) {
        // Every case throws, so the parsing below sees only bytes that unpacked whole. A new kind
        // of problem needs its own case, or it would fall through to the parser.
        switch (*unpacked.problem) {
        case gzip::TextProblem::empty: throw ConfigImportError(QStringLiteral("The file is empty."));
        case gzip::TextProblem::notBase64: throw ConfigImportError(QStringLiteral("The file is not Base64 text."));
        case gzip::TextProblem::damaged:
            throw ConfigImportError(QStringLiteral("The compressed data of the file is damaged or cut short."));
        case gzip::TextProblem::tooLarge:
            throw ConfigImportError(QStringLiteral("The file unpacks to more than %1 MiB, more than a configuration export "
                                                   "may hold; nothing was imported.")
                                        .arg(QString::number(double(maxUnpacked) / (1024 * 1024), 'g', 4)));
        }
    }
    std::optional<Value> map = value::parse(unpacked.bytes);
    if (!map || !map->is_object())
        throw ConfigImportError(QStringLiteral("The file does not hold a configuration export."));
    // The move is spelt out because returning the content of an optional would otherwise copy the
    // whole map.
    return std::move(*map);
}

QByteArray encode(const Value &map)
{
    return gzip::packBase64Text(value::dump(map).toUtf8());
}

} // namespace ConfigExportFile
