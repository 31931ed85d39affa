#pragma once

#include "core/metadata/config_record_fields.h"

// A default value of an application, optionally choosing its value from a menu path's data.
class AppDefault : public GenericEntity {
public:
    static constexpr const char *kClassName = "AppDefault";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> applicationCode; // an instance's defaults carry its application code
    std::optional<QString> fieldName;
    std::optional<QString> fieldValue;
    std::optional<qint64> isRequired;
    std::optional<qint64> showAfterLogin;
    std::optional<QString> menuPathCode;    // path whose data gives the choices of fieldValue
    std::optional<QString> formFieldName;
    std::optional<QString> description;
    std::optional<QString> restFieldName;   // select value field of that data
    std::optional<QString> restFieldLabel;  // select label field(s) of that data

    [[nodiscard]] static AppDefault fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<AppDefault>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const AppDefault &, const AppDefault &) = default;
};
