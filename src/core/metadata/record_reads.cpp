#include "core/metadata/record_reads.h"

#include "core/foundation/common_utils_values.h"

namespace record_reads {

QString textForm(const Value &v) { return v.is_null() ? QStringLiteral("null") : value::toQString(v); }

const Value *at(const Value &map, std::string_view key) { return value::find(map, key); }

std::optional<qint64> numericInt(const Value *v)
{
    if (!v || !CommonUtils::isNumeric(*v))
        return std::nullopt;
    return CommonUtils::getInt(*v);
}

std::optional<QString> textValue(const Value &v, std::string_view key)
{
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throw RecordTypeError("type error: the field " + std::string(key) + " holds " + v.type_name()
                              + ", not text");
    return value::toQString(v);
}

} // namespace record_reads
