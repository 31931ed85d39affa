#include "core/connectors/payload_cleaning.h"

#include "core/connectors/http_error.h"

namespace connectors {

Value cleanDataBeforePosting(const Value &payload)
{
    if (!payload.is_object())
        throw ConnectorError(QStringLiteral("A payload map is needed to send a creation"));
    Value cleaned = Value::object();
    for (const auto &[key, entry] : payload.items()) {
        if (key == "@odata.context" || entry.is_null())
            continue;
        const QString text = value::toQString(entry);
        if (text.isEmpty() || text == QLatin1String("{}") || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            continue;
        cleaned[key] = entry;
    }
    return cleaned;
}

} // namespace connectors
