#include "core/metadata/control_field.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcControlField, "pontum.metadata.controlfield")

ControlField::ControlField(Value dependentFields, std::optional<QString> independentField)
    : m_dependentFields(dependentFields.is_object() ? std::move(dependentFields) : Value::object()),
      m_independentField(std::move(independentField))
{
}

ControlField ControlField::fromString(const Value &textOrMap)
{
    ControlField field;
    if (textOrMap.is_object()) {
        field.m_dependentFields = textOrMap;
        return field;
    }
    if (!textOrMap.is_string())
        return field;
    const auto decoded = value::parse(value::toQString(textOrMap));
    if (!decoded) {
        qCDebug(lcControlField) << "ControlField.fromString error: not JSON";
        return field;
    }
    if (!decoded->is_object())
        return field;
    for (const auto &[key, entry] : decoded->items()) {
        if (entry.is_object())
            field.m_dependentFields[key] = entry;
    }
    return field;
}

QString ControlField::dependentFieldsText() const { return value::dump(m_dependentFields); }

Value ControlField::toMapForDb() const
{
    Value map = Value::object();
    map["independentField"] = m_independentField ? value::fromQString(*m_independentField) : Value(nullptr);
    map["dependentFields"] = dependentFieldsText().toStdString();
    return map;
}

QString ControlField::toStringForDb() const
{
    Value wrapper = Value::object();
    wrapper["controlField"] = toMapForDb();
    return value::dump(wrapper);
}
