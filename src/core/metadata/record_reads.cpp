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

} // namespace record_reads
