#include "core/metadata/list_data_element.h"

QString ListDataElement::toString() const
{
    return QStringLiteral("ListDataElement{level: %1, sequence: %2, name: %3, value: %4, valueType: %5}")
        .arg(level)
        .arg(sequence)
        .arg(name, value.is_null() ? QStringLiteral("null") : value::toQString(value), toFullText(valueType));
}
