#pragma once

#include "core/metadata/config_record_fields.h"

// Where the select list of a form field comes from; fields are matched to rows by name.
class ListOfValue : public GenericEntity {
public:
    static constexpr const char *kClassName = "ListOfValue";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> formFieldName;
    std::optional<QString> formFieldLabel; // label field(s) of the fetched data
    std::optional<QString> description;
    std::optional<QString> dbFieldName;    // value field of the fetched data, also its order
    std::optional<QString> menuPathCode;   // path that supplies the data for the preload at start
    std::optional<QString> type;           // EntityType name; the preload selects rows by it
    std::optional<QString> lovType;
    std::optional<QString> entityPath;
    std::optional<QString> jsonValues;
    std::optional<qint64> fetchedAtLogin;

    [[nodiscard]] static ListOfValue fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // "ListOfValue{id: ..., formFieldName: ..., ..., requiredColumnNames: [...]}"
    [[nodiscard]] QString toString() const;
    static constexpr const char *kTableName = "list_of_value";
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }
    static const std::vector<config_record::ConfigField<ListOfValue>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ListOfValue &, const ListOfValue &) = default;
};
