#include "core/metadata/message_box.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(MessageBox)

MessageBox MessageBox::fromMap(const Value &map) { return build<MessageBox>(map); }

Value MessageBox::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<MessageBox>> &MessageBox::fields()
{
    using R = MessageBox;
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("message_name", "messageName", &R::messageName),
        textField("message_label", "messageLabel", &R::messageLabel),
        textField("message_code", "messageCode", &R::messageCode),
        textField("message_type", "messageType", &R::messageType),
        textField("message_data", "messageData", &R::messageData),
        textField("default_query_code", "defaultQueryCode", &R::defaultQueryCode),
        textField("path_url", "pathUrl", &R::pathUrl),
        textField("path_code", "pathCode", &R::pathCode),
        textField("description", "description", &R::description),
        textField("icon", "icon", &R::icon),
        textField("application_code", "applicationCode", &R::applicationCode),
        textField("module_code", "moduleCode", &R::moduleCode),
        textField("module_api", "moduleApi", &R::moduleApi),
        intField("width", "width", &R::width),
        intField("height", "height", &R::height),
        intField("show_in_dashboard", "showInDashboard", &R::showInDashboard),
        intField("show_in_navigator", "showInNavigator", &R::showInNavigator),
        intField("sequence", "sequence", &R::sequence),
        intField("multi_line_message", "multiLineMessage", &R::multiLineMessage),
        textField("rest_data_key", "restDataKey", &R::restDataKey),
        textField("type", "type", &R::type),
        intField("show_in_all_dashboards", "showInAllDashboards", &R::showInAllDashboards),
        intField("show_in_all_navigators", "showInAllNavigators", &R::showInAllNavigators),
    };
    return list;
}

const RecordMetadata &MessageBox::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .entityTableName = QString::fromLatin1(kTableName),
        .checkBoxColumnNames = QStringList{"show_in_dashboard", "show_in_navigator", "multi_line_message",
                                           "show_in_all_dashboards", "show_in_all_navigators"},
        .requiredColumnNames = QStringList{"id", "message_name", "message_label", "message_code", "message_type"},
    };
    return meta;
}
