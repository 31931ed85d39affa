/*
 * Supplies two dashboard lists: the user's stored favourites, and the application defaults paired
 * with the loaded instances. getAllNavigation puts all that a tap needs into each default row, a
 * definition, the menu path and the record itself, so open works from the row alone. The menu path
 * is looked up once and shared by the rows, while the definition is copied for each.
 */
#include "core/dashboard/favourites_defaults.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/dashboard_reads.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_default.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/search/navigate_form_link.h"
#include "core/session/session_state.h"

namespace UserFavouriteIntegrator {

std::optional<std::vector<UserFavourite>> getAllListWidgets(const std::optional<QString> &moduleCode,
                                                            const std::optional<QString> &applicationCode)
{
    // One missing code is enough to drop the filter: a module given without an application still
    // yields every favourite.
    if (!moduleCode || !applicationCode)
        return DashboardReads::records<UserFavourite>(QStringLiteral("SELECT * FROM user_favourite"));
    // The inner join leaves out a favourite whose path_id matches no menu path, although the
    // unfiltered query returns it.
    return DashboardReads::records<UserFavourite>(
        QStringLiteral("SELECT user_favourite.* FROM user_favourite JOIN menu_path ON menu_path.id = user_favourite.path_id "
                       "WHERE menu_path.module_name = ?1 AND menu_path.application_code = ?2"),
        {toStd(*moduleCode), toStd(*applicationCode)});
}

} // namespace UserFavouriteIntegrator

namespace AppDefaultIntegrator {
namespace {

std::shared_ptr<EntityDefinition> appDefaultDefinitionFor(const EntityDefinition &base, const AppDefault &appDefault)
{
    auto copy = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(base));
    // A default that names no menu path keeps its fields as the base has them, so nothing is
    // locked and no list of choices is attached.
    if (!appDefault.menuPathCode || !StringExtension::isNotNull(*appDefault.menuPathCode) || !copy->formFields)
        return copy;
    // These writes go through shared field pointers; rows stay independent only as long as
    // withCopy duplicates the field objects and not just the list.
    for (const auto &field : *copy->formFields) {
        if (!field)
            continue;
        const QString name = field->name.value_or(QString());
        // The value field is recognised under either spelling, and it alone stays editable and
        // receives the list of choices.
        if (name != QLatin1String("field_value") && name != QLatin1String("fieldValue")) {
            field->isReadonly = true;
            field->isDisabled = true;
            continue;
        }
        field->lovHrefPath = appDefault.menuPathCode;
        field->selectPathCode = appDefault.menuPathCode;
        field->selectPathCodeFieldName = appDefault.restFieldName;
        field->selectPathCodeFieldLabel = appDefault.restFieldLabel;
        field->applicationCode = appDefault.applicationCode;
    }
    return copy;
}

} // namespace

QCoro::Task<std::vector<AppDefaultRow>> getAllNavigation()
{
    const std::vector<AppDefault> defaults = LocalDataRepository::getAllRecordsAsObjects<AppDefault>();
    auto lookUp = metadata::getAppDefaultMenuPath();
    const std::shared_ptr<MenuPath> menuPath = co_await std::move(lookUp);
    std::vector<AppDefaultRow> rows;
    if (!menuPath || !menuPath->entityDefinition)
        co_return rows;
    // The menu path's own definition stays as it is: each row works on a copy with its fields.
    EntityDefinition base = EntityDefinition::withCopy(*menuPath->entityDefinition);
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (auto read = LocalDataRepository::getMenuFields<MenuFormField>(menuPath->id)) {
        for (auto &field : *read)
            fields->append(std::make_shared<MenuFormField>(std::move(field)));
    }
    // Only the pointer in the copy is replaced, so the list held by the menu path is untouched.
    // When the field read gives nothing, the copies carry an empty list, not a null one.
    base.formFields = fields;
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded)
        co_return rows;
    for (const auto &instance : *loaded) {
        if (!instance)
            continue;
        for (const AppDefault &appDefault : defaults) {
            // Two instances of one application and three defaults for it give six rows. The codes
            // are compared as optionals, so a default and an instance that both lack one also
            // match.
            if (appDefault.applicationCode != instance->applicationCode)
                continue;
            rows.push_back({instance->applicationCode.value_or(QString()) + QStringLiteral(" : ") +
                                appDefault.fieldName.value_or(QString()),
                            DashboardIcons::iconOr(instance->icon, QString()), appDefaultDefinitionFor(base, appDefault), menuPath,
                            appDefault.toMapFromEntity()});
        }
    }
    co_return rows;
}

void open(const AppDefaultRow &row, QObject *context)
{
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("app_default");
    link.entityDefinition = row.definition;
    link.context = context;
    link.menuPath = row.menuPath;
    // The record travels as the single element of "items", the form's data for this one default.
    link.data = std::make_shared<Value>(Value{{"items", Value::array({row.row})}});
    link.formViewMode = FormViewMode::update;
    link.formScreenFlag = true;
    link.loadFromLocalDb = false;
    (void)link.navigate();
}

} // namespace AppDefaultIntegrator
