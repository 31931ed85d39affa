#pragma once

#include "core/metadata/config_record_fields.h"

// A REST flavour; an instance is linked to the type whose code, in lower case, equals its
// restTypeCode. Only the code is read here; the other settings belong to the connectors.
class RestType : public GenericEntity {
public:
    static constexpr const char *kClassName = "RestType";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> restTypeName;
    std::optional<QString> restTypeCode;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<QString> updateType;
    std::optional<QString> searchResultKey;
    std::optional<QString> saveResultKey;
    std::optional<QString> searchLimit;
    std::optional<QString> searchOrderBy;
    std::optional<QString> actionHistory;
    std::optional<QString> headerAccept;
    std::optional<QString> responseDataType;
    std::optional<QString> postDataType;

    [[nodiscard]] static RestType fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<RestType>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const RestType &, const RestType &) = default;
};
