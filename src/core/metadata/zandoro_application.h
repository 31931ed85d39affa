#pragma once

#include "core/metadata/config_record_fields.h"

// An installable application: one standard configuration package with its install state.
class ZandoroApplication : public GenericEntity {
public:
    static constexpr const char *kClassName = "ZandoroApplication";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id = 0;          // never absent: 0 when a map gives none
    std::optional<QString> name;
    std::optional<QString> code;           // instances belong to the application of their code
    std::optional<QString> description;
    std::optional<QString> configFilePath;
    std::optional<QString> type;           // EntityType name
    std::optional<QString> status;
    std::optional<qint64> isInstalled;     // only instances of installed applications load
    std::optional<QString> actionHistory;
    std::optional<QString> dbConnName;
    std::optional<QString> version;
    std::optional<QString> imagePath;
    std::optional<QString> icon;
    std::optional<QString> basePath;       // base address of the application's server
    std::optional<QString> dbType;
    std::optional<QString> applicationType;
    std::optional<QString> searchResultKey;

    [[nodiscard]] static ZandoroApplication fromMap(const Value &map);
    // Keys in the row order id, name, code, description, config_file_path, type, status,
    // is_installed, db_conn_name, db_type, application_type, base_path, action_history, version,
    // image_path, icon, search_result_key.
    [[nodiscard]] Value toMapFromEntity() const override;
    static constexpr const char *kTableName = "zandoro_application";
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }
    static const std::vector<config_record::ConfigField<ZandoroApplication>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ZandoroApplication &, const ZandoroApplication &) = default;
};
