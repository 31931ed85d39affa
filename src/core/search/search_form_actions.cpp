// The record, favourite, chart and path actions of a search form.
#include "core/search/search_screen_actions.h"

#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/metadata/menu_path_repository.h"
#include "core/metadata/user_favourite.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_openers.h"
#include "core/shell/navigation_helpers.h"

#include <stdexcept>

namespace {

// The stored form fields and child menus of a local configuration table's menu path, put where the
// form reads them.
void loadLocalFormParts(MenuPath &tableMenu, EntityDefinition &definitionToFill)
{
    // The parts go to two places: the fields onto definitionToFill, the child menus onto
    // tableMenu. Both lists replace what was there, and both are empty rather than null when
    // nothing is stored.
    auto fields = MenuPathRepository::getMenuFields(tableMenu.id);
    auto list = std::make_shared<EntityDefinition::FieldList>();
    if (fields) {
        for (MenuFormField &field : *fields)
            list->append(std::make_shared<MenuFormField>(std::move(field)));
    }
    definitionToFill.formFields = list;
    auto children = std::make_shared<MenuPath::PathList>();
    for (MenuPath &child : MenuPathRepository::getChildMenus(tableMenu))
        children->append(std::make_shared<MenuPath>(std::move(child)));
    tableMenu.childMenus = children;
}

} // namespace

// Answers false when access is refused, after showing the reason, and true once the form screen
// has been asked for. A missing definition or header is thrown instead.
QCoro::Task<bool> SearchScreenActions::completeNewRecordAction()
{
    if (!entityDefinition || !formHeader)
        throw std::runtime_error("The search form has no entity definition");
    // Asked before anything is built, so a refusal leaves no half-made form behind.
    if (const std::optional<QString> refusal = NavigateFormLink::accessRefusal(*entityDefinition)) {
        GlobalStates::showBottomSheet(context, *refusal);
        co_return false;
    }
    // The new record starts from a copy of the search form's values; later edits of the new form
    // never reach the search form.
    const std::shared_ptr<FormHeader> header = FormHeader::withCopy(*formHeader);
    // The header's own definition is preferred; the screen's definition stands in when the header
    // has none.
    const std::shared_ptr<EntityDefinition> sourceDefinition =
        formHeader->entityDefinition ? formHeader->entityDefinition : entityDefinition;
    // The definition is copied separately and before the service is made, because the service and
    // the new header are to share this one copy rather than the search form's definition.
    header->entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*sourceDefinition));
    const std::shared_ptr<FormHeaderServiceInterface> service =
        SearchOpeners::formServices().make({.isCloud = true,
                                            .entityPath = entityDefinition->entityPath,
                                            .appInstance = appInstance,
                                            .entityDefinition = header->entityDefinition});
    // The new form's own session says it holds a new record: its save road comes from there.
    service->session()->isNewForm = true;
    header->formViewMode = FormViewMode::create;
    auto bloc = std::make_shared<FormHeaderBloc>(service, header);
    header->enableSingleFormSubmission();
    header->searchResultDisplayType = SearchResultDisplayType::TABLE;
    header->menuPath = menuPath;
    // Added only once the header has its create mode, display type and menu path, so the event
    // finds them in place.
    bloc->add(CreateFormHeaderEvent{});
    SearchOpeners::screens().openFormScreen(context, {.bloc = bloc,
                                                      .isCloud = isCloud.value_or(false),
                                                      .menuPath = menuPath,
                                                      .instance = appInstance});
    co_return true;
}

// Answers the row as the store returned it. A failed write is thrown, so a caller that gets a
// value has a stored favourite.
QCoro::Task<Value> SearchScreenActions::completeAddToFavouriteAction()
{
    if (!entityDefinition || !menuPath)
        throw std::runtime_error("The search form has no menu path to keep as a favourite");
    const QString linkName = foundation::getCapitalWords(entityDefinition->entityPath.value_or(QString()));
    // The menu path's description is used when it has one; otherwise a text of the form "<path>
    // available in <module>" is put together from the entity.
    const QString description =
        menuPath->description ? *menuPath->description
                              : linkName + QStringLiteral(" available in ") +
                                    foundation::getCapitalWords(entityDefinition->entityModule.value_or(QString()));
    const UserFavourite favourite(
        {.id = -1, .linkName = linkName, .description = description, .pathId = menuPath->id, .icon = std::nullopt});
    const std::optional<Value> stored = LocalDataRepository::save(favourite, true);
    // The store answers a failed write as a map holding "error".
    if (!stored || !stored->is_object() || stored->contains("error")) {
        // The store's own message is added after a colon when there is one; an absent answer, or
        // one without "error", gives the plain sentence.
        const Value *error = stored ? value::find(*stored, "error") : nullptr;
        throw std::runtime_error(("The favourite could not be stored" +
                                  (error ? QStringLiteral(": ") + value::toQString(*error) : QString()))
                                     .toStdString());
    }
    const Value row = *stored;
    co_return row;
}

// Opens the chart form in create mode with its values filled in from the searched entity. Nothing
// is stored here: the values travel to the form in link.data.
QCoro::Task<void> SearchScreenActions::completeNewChartDefinition()
{
    if (!entityDefinition || !menuPath || !appInstance || !entityDefinition->entityName)
        throw std::runtime_error("A chart needs the entity's name, menu path and instance");
    // This call supplies the menu path and definition that the chart form is opened with; without
    // either there is no form to show.
    const std::shared_ptr<MenuPath> chartMenu = co_await metadata::getChatMenuPath();
    if (!chartMenu || !chartMenu->entityDefinition)
        throw std::runtime_error("The chart definitions have no menu path");
    // The code is derived from the trimmed name: " Sales Orders " gives the name "Sales Orders"
    // and the code "SALES_ORDERS". Each inner blank becomes its own underscore.
    const QString name = entityDefinition->entityName->trimmed();
    QString code = name.toUpper();
    code.replace(QLatin1Char(' '), QLatin1Char('_'));
    auto values = std::make_shared<Value>(Value::object());
    // A reference into the shared object, so what is written through v below is what link.data
    // hands to the form.
    Value &v = *values;
    v["chartName"] = entityDefinition->entityName->toStdString();
    v["pathUrl"] = value::fromQString(entityDefinition->entityPath.value_or(QString()));
    v["description"] = entityDefinition->entityName->toStdString();
    v["moduleApi"] = value::fromQString(entityDefinition->entityModule.value_or(QString()));
    // An absent text becomes a null value, not an empty string, so the loop below can tell it from
    // a set one.
    const auto text = [](const std::optional<QString> &t) { return t ? Value(t->toStdString()) : Value(); };
    // The columns of a chart_header row, each under its camel-case key.
    const std::pair<const char *, Value> columns[] = {
        {"id", Value()},
        {"chart_name", Value(name.toStdString())},
        {"chart_code", Value(code.toStdString())},
        {"chart_type", Value("HorizontalBar")},
        {"chart_data", Value()},
        {"default_query_code", Value()},
        {"path_url", text(menuPath->pathUrl)},
        {"path_code", text(menuPath->pathCode)},
        {"description", Value(entityDefinition->entityName->toStdString())},
        {"icon", Value()},
        {"application_code", text(appInstance->applicationCode)},
        {"module_name", text(menuPath->moduleName)},
        {"module_api", text(menuPath->moduleApi)},
        {"width", Value(450)},
        {"height", Value(450)},
        {"show_in_dashboard", Value(0)},
        {"show_in_navigator", Value()},
        {"sequence", Value(1000)},
        {"rest_data_key", Value()},
        {"type", Value()},
        {"show_in_all_dashboards", Value()},
        {"show_in_all_navigators", Value()}};
    // Under the camel-case key, and under the column's own name too: the chart form's fields are the
    // table's columns, and a value under another name neither shows nor is saved (a chart made here
    // kept no path and module, and never drew).
    for (const auto &[column, cell] : columns) {
        // The camel-case key gets the cell even when it is null, while the column's own name is
        // written only for a set cell: chart_type appears as chartType and chart_type, chart_data
        // only as chartData with null.
        v[StringExtension::snakeToCamelCase(QString::fromLatin1(column)).value_or(QString()).toStdString()] = cell;
        if (!cell.is_null())
            v[column] = cell;
    }

    // The form's fields are those of the chart_header table, so they are loaded from that table's
    // menu path into the definition the link carries. When no such menu path is found, the
    // definition keeps the fields it has.
    if (const std::shared_ptr<MenuPath> tableMenu = co_await metadata::getMenuPathFromEntityPath(QStringLiteral("chart_header")))
        loadLocalFormParts(*tableMenu, *chartMenu->entityDefinition);

    NavigateFormLink link;
    link.pathUrl = QStringLiteral("chart_header");
    link.entityDefinition = chartMenu->entityDefinition;
    link.menuPath = chartMenu;
    link.data = values;
    link.appInstance = appInstance;
    link.context = context;
    link.formScreenFlag = true;
    link.formViewMode = FormViewMode::create;
    link.navigate();
}

// Opens the menu_path row that belongs to the searched entity in the form for that table, or an
// empty record when there is none.
QCoro::Task<void> SearchScreenActions::completePathUpdateAction(QObject *givenContext)
{
    if (!entityDefinition)
        throw std::runtime_error("The search form has no entity definition");
    // The context is held through a QPointer because the await below gives control back: if the
    // object is destroyed meanwhile, the pointer turns null instead of dangling.
    QPointer<QObject> target(givenContext);
    // Path and module are both part of the condition; one the entity lacks is searched as an empty
    // text.
    const Value where{{"path_url", entityDefinition->entityPath.value_or(QString()).toStdString()},
                      {"module_api", entityDefinition->entityModule.value_or(QString()).toStdString()}};
    // The entity's own row first; a contains match only when no row matches exactly.
    std::vector<MenuPath> rows =
        LocalDataRepository::searchRecordsAsObjects<MenuPath>(where, QStringLiteral("menu_path"), Value::object(), true);
    if (rows.empty())
        rows = LocalDataRepository::searchRecordsAsObjects<MenuPath>(where, QStringLiteral("menu_path"));
    // No row of its own: an empty record (id -2).
    MenuPath empty;
    empty.entityDefinition = std::make_shared<EntityDefinition>();
    Value row = MenuPathRepository::toMapFromRecord(rows.empty() ? empty : rows.front());
    if (rows.empty())
        row["id"] = -2;

    // The definition is built here and marked local, since the form edits a row of the app's own
    // menu_path table and not a record of the searched entity's back end.
    auto definition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(
        {.entityName = QStringLiteral("Menu Path"), .entityPath = QStringLiteral("menu_path"),
         .entityPathCode = QStringLiteral("menu_path"), .entityType = EntityType::local}));
    const std::shared_ptr<MenuPath> tableMenu = co_await metadata::getMenuPathFromEntityPath(QStringLiteral("menu_path"));
    // Without a menu path for the table the link still opens, with a null menuPath and a
    // definition that has no stored fields loaded.
    if (tableMenu)
        loadLocalFormParts(*tableMenu, *definition);

    NavigateFormLink link;
    link.pathUrl = QStringLiteral("menu_path");
    link.entityDefinition = definition;
    link.menuPath = tableMenu;
    // The row is moved into the link, so its id has to be settled before this line.
    link.data = std::make_shared<Value>(std::move(row));
    link.appInstance = appInstance;
    link.context = target;
    link.navigate();
}
