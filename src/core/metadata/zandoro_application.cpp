#include "core/metadata/zandoro_application.h"

#include "core/db/record_registry.h"

#include <stdexcept>

using namespace config_record;

PONTUM_REGISTER_RECORD(ZandoroApplication)

ZandoroApplication ZandoroApplication::fromMap(const Value &map)
{
    ZandoroApplication record = build<ZandoroApplication>(map);
    if (!record.id)
        record.id = 0;
    return record;
}

Value ZandoroApplication::toMapFromEntity() const
{
    // The row keeps its own order, not the column order of fields(); it is named by column so that
    // each field is described once.
    static const std::vector<ConfigField<ZandoroApplication>> rowOrder = [] {
        std::vector<ConfigField<ZandoroApplication>> ordered;
        for (const char *column : {"id", "name", "code", "description", "config_file_path", "type", "status",
                                   "is_installed", "db_conn_name", "db_type", "application_type", "base_path",
                                   "action_history", "version", "image_path", "icon", "search_result_key"}) {
            const ConfigField<ZandoroApplication> *field = fieldOf(fields(), column);
            if (!field)
                throw std::logic_error("ZandoroApplication: the row order names a column without a field");
            ordered.push_back(*field);
        }
        return ordered;
    }();
    return writeRow(*this, rowOrder);
}

const std::vector<ConfigField<ZandoroApplication>> &ZandoroApplication::fields()
{
    using R = ZandoroApplication;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("name", "name", &R::name),
        textField("code", "code", &R::code),
        textField("description", "description", &R::description),
        textField("config_file_path", "configFilePath", &R::configFilePath),
        textField("type", "type", &R::type),
        textField("status", "status", &R::status),
        intField("is_installed", "isInstalled", &R::isInstalled),
        textField("action_history", "actionHistory", &R::actionHistory),
        textField("db_conn_name", "dbConnName", &R::dbConnName),
        textField("version", "version", &R::version),
        textField("image_path", "imagePath", &R::imagePath),
        textField("icon", "icon", &R::icon),
        textField("base_path", "basePath", &R::basePath),
        textField("db_type", "dbType", &R::dbType),
        textField("application_type", "applicationType", &R::applicationType),
        textField("search_result_key", "searchResultKey", &R::searchResultKey),
    };
    return list;
}

const RecordMetadata &ZandoroApplication::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .entityTableName = QString::fromLatin1(kTableName),
        .checkBoxColumnNames = QStringList{"is_installed"},
        .readOnlyColumnNames = QStringList{"id", "action_history"},
        .requiredColumnNames = QStringList{"name", "type", "application_type"},
    };
    return meta;
}
