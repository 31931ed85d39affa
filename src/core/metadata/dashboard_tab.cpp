#include "core/metadata/dashboard_tab.h"

#include "core/db/record_registry.h"
#include "core/metadata/tab_content.h"

using namespace config_record;

PONTUM_REGISTER_RECORD_WITH_OBJECT_MAP(DashboardTab, dashboardTabObjectMap)
PONTUM_REGISTER_RECORD(UserDashboard)

Value dashboardTabObjectMap(const Value &row)
{
    const auto either = [&row](const char *column, const char *key) -> const Value * {
        const Value *found = value::find(row, column);
        return found ? found : value::find(row, key);
    };
    const Value *typeValue = either("content_type", "contentType");
    const Value *stored = either("tab_content", "tabContent");
    const QString type = typeValue && typeValue->is_string() ? value::toQString(*typeValue) : QString();
    const Value content = stored ? *stored : Value(nullptr);

    QString descriptor = NavigationList().toStringForDb();
    if (!content.is_null()) {
        if (type == QLatin1String("NAV_MENU"))
            descriptor = NavigationList::fromString(content).toStringForDb();
        else if (type == QLatin1String("SAVED_QUERY"))
            descriptor = SavedSearchResultList::fromString(content).toStringForDb();
        else if (type == QLatin1String("CHART"))
            descriptor = ChartList::fromString(content).toStringForDb();
    }
    Value map = row.is_object() ? row : Value::object();
    if (!map.contains("tab_content"))
        map.erase("tabContent");
    map["tab_content"] = value::parse(descriptor).value_or(Value(nullptr));
    return map;
}

DashboardTab DashboardTab::fromMap(const Value &map) { return build<DashboardTab>(map); }

Value DashboardTab::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<DashboardTab>> &DashboardTab::fields()
{
    // The class's column order: the content text comes last, unlike in the table.
    static const std::vector<ConfigField<DashboardTab>> list{
        intField("id", "id", &DashboardTab::id),
        textField("tab_name", "tabName", &DashboardTab::tabName),
        textField("tab_code", "tabCode", &DashboardTab::tabCode),
        textField("description", "description", &DashboardTab::description),
        intField("sequence", "sequence", &DashboardTab::sequence),
        textField("content_type", "contentType", &DashboardTab::contentType),
        textField("icon", "icon", &DashboardTab::icon),
        textField("tab_content", "tabContent", &DashboardTab::tabContent),
    };
    return list;
}

const RecordMetadata &DashboardTab::metadata()
{
    static const RecordMetadata meta;
    return meta;
}

UserDashboard UserDashboard::fromMap(const Value &map) { return build<UserDashboard>(map); }

Value UserDashboard::toMapFromEntity() const { return writeRow(*this, fields()); }

QStringList UserDashboard::tabCodes() const
{
    QStringList codes;
    for (const std::optional<QString> *slot : {&tab1, &tab2, &tab3, &tab4, &tab5, &tab6, &tab7, &tab8})
        if (*slot && !(*slot)->isEmpty())
            codes.append(**slot);
    return codes;
}

const std::vector<ConfigField<UserDashboard>> &UserDashboard::fields()
{
    static const std::vector<ConfigField<UserDashboard>> list{
        intField("id", "id", &UserDashboard::id),
        textField("dashboard_name", "dashboardName", &UserDashboard::dashboardName),
        textField("description", "description", &UserDashboard::description),
        intField("sequence", "sequence", &UserDashboard::sequence),
        textField("icon", "icon", &UserDashboard::icon),
        textField("application_code", "applicationCode", &UserDashboard::applicationCode),
        textField("instance_code", "instanceCode", &UserDashboard::instanceCode),
        intField("show_name_flag", "showNameFlag", &UserDashboard::showNameFlag),
        intField("show_description_flag", "showDescriptionFlag", &UserDashboard::showDescriptionFlag),
        intField("show_search_flag", "showSearchFlag", &UserDashboard::showSearchFlag),
        intField("show_default_after_login", "showDefaultAfterLogin", &UserDashboard::showDefaultAfterLogin),
        textField("tab1", "tab1", &UserDashboard::tab1),
        textField("tab2", "tab2", &UserDashboard::tab2),
        textField("tab3", "tab3", &UserDashboard::tab3),
        textField("tab4", "tab4", &UserDashboard::tab4),
        textField("tab5", "tab5", &UserDashboard::tab5),
        textField("tab6", "tab6", &UserDashboard::tab6),
        textField("tab7", "tab7", &UserDashboard::tab7),
        textField("tab8", "tab8", &UserDashboard::tab8),
    };
    return list;
}

const RecordMetadata &UserDashboard::metadata()
{
    static const RecordMetadata meta;
    return meta;
}
