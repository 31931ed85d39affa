/*
 * Turns the stored configuration of a tab page into contents ready to show.
 * getAllMappedTabContents settles the header, reads its lines and passes each to contentOf, which
 * works out the area, the kind and the app instance and looks up the record behind the line's
 * code. A code without a matching record becomes a no-data content, so the other lines still show.
 * tabHeader must be settled before lines are mapped, since appInstanceFor falls back on its codes.
 * A separate coroutine opens a header in its edit form.
 */
#include "core/dashboard/tab_pages.h"

#include "core/dashboard/dashboard_reads.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/search/navigate_form_link.h"
#include "core/metadata/module_group.h"
#include "core/session/session_state.h"

namespace {

bool tabCodeIsSet(const std::optional<QString> &code)
{
    return code && StringExtension::isNotNull(*code);
}

std::shared_ptr<AppInstance> loadedInstanceBy(const std::optional<QString> &code, bool byInstanceCode)
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    // An unset code ends the search before any comparison, so a line without a code never picks up
    // an instance. When several loaded instances have the same code, the first in the list wins.
    if (!tabCodeIsSet(code) || !loaded)
        return nullptr;
    for (const auto &instance : *loaded) {
        if (instance && (byInstanceCode ? instance->instanceCode : instance->applicationCode) == code)
            return instance;
    }
    return nullptr;
}

// The rows of a table whose column equals the code; those containing it when none does.
std::vector<Value> tabRowsByCode(const QString &table, const QString &column, const QString &code)
{
    Value values = Value::object();
    values[toStd(column)] = toStd(code);
    // Callers take the first row, so exact matches must be tried alone first. With stored codes
    // SALES and SALES_EU, SALES finds its own row, while SAL finds nothing exactly and falls back
    // to both.
    std::vector<Value> rows = LocalDataRepository::searchRecords(values, table, true);
    if (rows.empty())
        rows = LocalDataRepository::searchRecords(values, table);
    return rows;
}

double chartSizeOf(const Value &row, const char *key)
{
    // A missing size, text that is not a number (such as 12px) and values of other types give 0,
    // which the callers' minimum of 400 then replaces. The key is tested first because a const
    // lookup must not ask for an absent one.
    if (!row.is_object() || !row.contains(key))
        return 0;
    const Value &v = row[key];
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toDouble();
    return 0;
}

} // namespace

const std::vector<DisplayArea> &TabHeaderIntegrator::layoutOrder()
{
    // The list is also the set of names displayAreaFromString can recognise: an area left out here
    // would be read as contentTop.
    static const std::vector<DisplayArea> order{
        DisplayArea::pageHeaderTop,  DisplayArea::pageHeaderLeft,  DisplayArea::pageHeaderRight,
        DisplayArea::pageHeaderBottom, DisplayArea::contentTop,    DisplayArea::contentLeft,
        DisplayArea::contentRight,   DisplayArea::contentBottom,   DisplayArea::pageFooterTop,
        DisplayArea::pageFooterLeft, DisplayArea::pageFooterRight, DisplayArea::pageFooterBottom};
    return order;
}

DisplayArea TabHeaderIntegrator::displayAreaFromString(const std::optional<QString> &text)
{
    if (!text)
        return DisplayArea::contentTop;
    for (DisplayArea area : layoutOrder()) {
        const QString name = toValue(area);
        if (*text == name || *text == QStringLiteral("DisplayArea.") + name)
            return area;
    }
    return DisplayArea::contentTop;
}

double TabHeaderIntegrator::chartBoxHeight(const Value &chartRow, double fontSize)
{
    // With a font size of 16, a stored height of 300 gives 400 + 40 = 440, and one of 500 gives
    // 540.
    return std::max(400.0, chartSizeOf(chartRow, "height")) + 2.5 * fontSize;
}

double TabHeaderIntegrator::chartBoxWidth(const Value &chartRow, double fontSize)
{
    return std::max(400.0, chartSizeOf(chartRow, "width")) + 2 * fontSize;
}

std::vector<TabHeader> TabHeaderIntegrator::allTabHeaders()
{
    return LocalDataRepository::getAllRecordsAsObjects<TabHeader>();
}

// Instance codes are tried on both line and header before any application code. A line with just
// an application code therefore yields to the header's instance code when that instance is loaded.
std::shared_ptr<AppInstance> TabHeaderIntegrator::appInstanceFor(const TabLine &line) const
{
    if (appInstance)
        return appInstance;
    if (auto found = loadedInstanceBy(line.instanceCode, true))
        return found;
    if (tabHeader) {
        if (auto found = loadedInstanceBy(tabHeader->instanceCode, true))
            return found;
    }
    if (auto found = loadedInstanceBy(line.applicationCode, false))
        return found;
    if (tabHeader) {
        if (auto found = loadedInstanceBy(tabHeader->applicationCode, false))
            return found;
    }
    return nullptr;
}

TabLineContent TabHeaderIntegrator::contentOf(const TabLine &line) const
{
    TabLineContent content;
    // The area is set before any lookup, so a no-data content keeps its place on the page. The
    // kind changes only once the record and what it needs are found, so a return before that still
    // means no data.
    content.area = displayAreaFromString(line.displayRegion);
    const auto shown = line.shownContent();
    if (!shown)
        return content;
    const auto &[kind, code] = *shown;
    content.instance = appInstanceFor(line);
    switch (kind) {
    case TabLine::Content::moduleGroup: {
        const auto groups = DashboardReads::byCodeExactFirst<ModuleGroup>(QStringLiteral("module_group"),
                                                                            QStringLiteral("group_code"), code);
        // The group's type is required because the content carries that type and not the group
        // record.
        if (groups.empty() || !groups.front().moduleGroupType || !content.instance)
            return content;
        content.kind = TabLineContent::Kind::moduleGroup;
        content.groupType = ModuleGroupIntegrator::getModuleGroupTypeFromString(groups.front().moduleGroupType);
        return content;
    }
    case TabLine::Content::chart: {
        const auto rows = tabRowsByCode(QStringLiteral("chart_header"), QStringLiteral("chart_code"), code);
        if (rows.empty())
            return content;
        content.kind = TabLineContent::Kind::chart; // a chart shows even without an instance
        content.row = rows.front();
        return content;
    }
    case TabLine::Content::messageBox: {
        const auto boxes = DashboardReads::byCodeExactFirst<MessageBox>(QStringLiteral("message_box"),
                                                                          QStringLiteral("message_code"), code);
        if (boxes.empty() || !content.instance)
            return content;
        content.kind = TabLineContent::Kind::message;
        content.message = boxes.front();
        return content;
    }
    case TabLine::Content::savedQuery: {
        const auto queries = DashboardReads::byCodeExactFirst<SavedSearchResult>(
            QStringLiteral("saved_search_result"), QStringLiteral("saved_result_code"), code);
        if (queries.empty() || !content.instance)
            return content;
        content.kind = TabLineContent::Kind::savedQuery;
        content.savedQuery = queries.front();
        return content;
    }
    case TabLine::Content::report: {
        const auto rows = tabRowsByCode(QStringLiteral("report_header"), QStringLiteral("report_code"), code);
        if (rows.empty() || !content.instance)
            return content;
        content.kind = TabLineContent::Kind::report;
        content.row = rows.front();
        return content;
    }
    }
    return content;
}

std::vector<TabLineContent> TabHeaderIntegrator::getAllMappedTabContents()
{
    // A header already set wins over tabHeaderId. One found by id is stored in the member, so
    // later calls on the same object reuse it and read the lines again.
    if (!tabHeader && tabHeaderId && *tabHeaderId > 0) {
        if (auto found = LocalDataRepository::findEntityById<TabHeader>(*tabHeaderId); found && found->id)
            tabHeader = std::make_shared<TabHeader>(std::move(*found));
    }
    const std::vector<TabLineContent> noData{TabLineContent{}};
    // A header without a positive id has no stored lines to look for, so the answer is the single
    // default content and not an empty list.
    if (!tabHeader || !tabHeader->id || *tabHeader->id <= 0)
        return noData;
    const auto lines = LocalDataRepository::getRecordsAsObjectsFromSQL<TabLine>(
        QStringLiteral("SELECT * FROM tab_line WHERE tab_header_id = ?1 ORDER BY sequence ASC"), {Value(*tabHeader->id)});
    if (lines.empty())
        return noData;
    std::vector<TabLineContent> contents;
    contents.reserve(lines.size());
    for (const TabLine &line : lines)
        contents.push_back(contentOf(line));
    return contents;
}

bool TabHeaderIntegrator::offersPointOfSale(const TabHeader *header)
{
    // The shop floor's tab of the Brelix instance carries the point of sale in its page header.
    return header && header->instanceCode == QLatin1String("Brelix") && header->tabCode == QLatin1String("MES_SCM");
}

QCoro::Task<> TabHeaderIntegrator::navigateToTabHeader(QPointer<QObject> context, TabHeader header)
{
    auto lookUp = metadata::getTabHeaderMenuPath();
    const std::shared_ptr<MenuPath> menuPath = co_await std::move(lookUp);
    // The context can be destroyed while the menu path is awaited, and the copy below dereferences
    // the definition, so all three are tested before use.
    if (!context || !menuPath || !menuPath->entityDefinition)
        co_return;
    // The menu path's own definition stays as it is: the form works on a copy with its fields.
    auto definition = std::make_shared<EntityDefinition>(EntityDefinition::withCopy(*menuPath->entityDefinition));
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (auto read = LocalDataRepository::getMenuFields<MenuFormField>(menuPath->id)) {
        for (auto &field : *read)
            fields->append(std::make_shared<MenuFormField>(std::move(field)));
    }
    definition->formFields = fields;
    NavigateFormLink link;
    link.pathUrl = QStringLiteral("tab_header");
    link.entityDefinition = definition;
    link.context = context;
    link.menuPath = menuPath;
    // The record is handed over as an object with one key, items, whose array holds this single
    // header.
    link.data = std::make_shared<Value>(Value{{"items", Value::array({header.toMapFromEntity()})}});
    link.formViewMode = FormViewMode::update;
    link.formScreenFlag = true;
    link.loadFromLocalDb = false;
    (void)link.navigate();
}
