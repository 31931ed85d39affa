#include "core/connectors/payload_cleaning.h"

#include "core/connectors/http_error.h"
#include "core/foundation/string_extension.h"

namespace connectors {

Value cleanDataBeforePosting(const Value &payload)
{
    if (!payload.is_object())
        throw ConnectorError(QStringLiteral("A payload map is needed to send a creation"));
    Value cleaned = Value::object();
    for (const auto &[key, entry] : payload.items()) {
        if (key == "@odata.context" || entry.is_null())
            continue;
        if (!StringExtension::isNotNull(value::toQString(entry)))
            continue;
        cleaned[key] = entry;
    }
    return cleaned;
}

} // namespace connectors
