/*
 * Turns a report's configuration into the sections its tabs show. getAllSearchResults passes a
 * shared pointer to run, which settles the header, lists the sources with sourcesOf and resolves
 * them one by one: a menu path is searched at once by searchOf, a saved query is only loaded. The
 * one section of a header report is then divided by splitByGroups. The service keeps the sections
 * only after every step has succeeded. ReportHeaderIntegrator works apart from this and supplies
 * the reports to choose from.
 */
#include "core/reports/report_service.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/back_end_profile.h"
#include "core/lov/material_icons.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"
#include "core/metadata/saved_search_result.h"
#include "core/net/entity_address.h"
#include "core/net/paging_params.h"
#include "core/search/search_result.h"
#include "core/search/search_result_repository.h"
#include "core/search/search_result_service.h"
#include "core/session/settings_state.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcReports, "pontum.reports")

namespace {

struct Source {
    MenuAndSearchResultType type;
    QString code;
};

bool hasText(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// A header with only one of the two texts filled in counts as an ordinary report, whose sources
// come from its lines.
bool isHeaderReport(const std::optional<ReportHeader> &header)
{
    return header && hasText(header->headerEntityType) && hasText(header->headerEntityCode);
}

// The match is exact, case included. Any other text, or none, gives std::nullopt, and sourcesOf
// then leaves that source out.
std::optional<MenuAndSearchResultType> sourceType(const std::optional<QString> &text)
{
    if (text == QLatin1String("MENU"))
        return MenuAndSearchResultType::MENU;
    if (text == QLatin1String("SAVED_QUERY"))
        return MenuAndSearchResultType::SAVED_QUERY;
    return std::nullopt;
}

// The sources of a report in order: the header's own, else its lines as the database gives them.
std::vector<Source> sourcesOf(const std::optional<ReportHeader> &header, std::optional<qint64> reportHeaderId)
{
    std::vector<Source> sources;
    if (isHeaderReport(header)) {
        // An unknown type gives no source at all: the lines are not tried instead, so the report
        // ends up without sections.
        if (const auto type = sourceType(header->headerEntityType))
            sources.push_back({*type, *header->headerEntityCode});
        return sources;
    }
    Value values = Value::object();
    values["report_header_id"] = QString::number(reportHeaderId.value_or(0)).toStdString();
    for (const ReportLine &line :
         LocalDataRepository::searchRecordsAsObjects<ReportLine>(values, QStringLiteral("report_line"), Value::object(), true))
        if (const auto type = sourceType(line.lineEntityType))
            sources.push_back({*type, line.lineEntityCode.value_or(QString())});
    return sources;
}

// The text of a row's first value, "null" when there is none.
QString groupKeyOf(const Value &row)
{
    if (!row.is_object() || row.empty())
        return QStringLiteral("null");
    // First means first in the iteration order of Value, so the column that groups the rows
    // depends on how Value orders its keys.
    const Value &first = row.begin().value();
    if (first.is_null())
        return QStringLiteral("null");
    return value::toQString(first);
}

// Rows grouped by their first value, groups in the order their keys first appear.
std::vector<std::pair<QString, std::vector<Value>>> groupsOf(const std::vector<Value> &rows)
{
    std::vector<std::pair<QString, std::vector<Value>>> groups;
    for (const Value &row : rows) {
        const QString key = groupKeyOf(row);
        // A linear search keeps the groups in order of first appearance: rows with the keys B, A,
        // B give B with two rows, then A with one.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == key; });
        if (found == groups.end()) {
            groups.push_back({key, {}});
            // push_back may move the groups to new memory, so the iterator is taken afresh from
            // the end.
            found = std::prev(groups.end());
        }
        found->second.push_back(row);
    }
    return groups;
}

// Runs the search of a menu path and returns the service that holds its rows. A local entity is
// read with kLocalRows as page size; other kinds, and a path without a definition, go through a
// report address. The pointer is taken by value so that the menu path lives on in the coroutine
// while it waits.
QCoro::Task<std::shared_ptr<SearchResultService>> searchOf(std::shared_ptr<MenuPath> menuPath)
{
    std::shared_ptr<EntityDefinition> definition = menuPath->entityDefinition;
    const std::optional<EntityType> kind = definition ? definition->entityType : std::nullopt;
    if (kind == EntityType::local) {
        auto service = SearchResultService::create({.definition = definition, .pageSize = ReportService::kLocalRows});
        auto local = service->getSearchResult();
        co_await std::move(local);
        co_return service;
    }
    const std::optional<QString> entityAddress =
        definition ? net::getEntityFullURL(definition->entityModule, definition->entityPath.value_or(QString()), kind)
                   : std::nullopt;
    // The row limit in the address comes from the session settings and takes the place of the
    // default kMaximumRows.
    auto service = SearchResultService::create(
        {.definition = definition,
         .pageSize = 1000,
         .address = ReportService::reportSearchAddress(entityAddress, kind, SettingsState::instance().maximumSearchResult)});
    auto page = service->getSearchResult();
    co_await std::move(page);
    // A failed fetch is only a flag on the result. Throwing here ends the whole run before
    // anything is kept, so a later call starts again.
    if (service->searchResult->fetchFailed)
        throw std::runtime_error(service->searchResult->message.value_or(QStringLiteral("The report's search failed")).toStdString());
    co_return service;
}

// One section per group of the header report's single section, titled by the group keys. A
// section without rows stays as it is.
std::vector<MenuAndSearchResult> splitByGroups(const MenuAndSearchResult &section)
{
    std::vector<Value> rows;
    if (section.type == MenuAndSearchResultType::MENU) {
        const std::shared_ptr<SearchResult> &result = section.searchResultService->searchResult;
        if (result->items)
            rows = *result->items;
    } else {
        // A saved query must hold a JSON array: missing or other content throws, whereas a search
        // without items just counts as having no rows.
        const std::optional<QString> &stored = section.savedSearchResult->resultItems;
        const std::optional<Value> parsed = stored ? value::parse(*stored) : std::nullopt;
        if (!parsed || !parsed->is_array())
            throw std::runtime_error("The saved query of the report holds no rows to group");
        rows.assign(parsed->begin(), parsed->end());
    }
    const auto groups = groupsOf(rows);
    if (groups.empty())
        return {section};
    // These titles replace those of the undivided section. They are filled from the same groups,
    // in the same order, as the parts below, so title i belongs to part i.
    auto titles = std::make_shared<ReportTitles>();
    for (const auto &group : groups)
        titles->append(group.first);
    std::vector<MenuAndSearchResult> split;
    for (const auto &[key, groupRows] : groups) {
        MenuAndSearchResult part{.type = section.type, .menuPath = section.menuPath, .reportTitle = titles};
        if (section.type == MenuAndSearchResultType::MENU) {
            const std::shared_ptr<SearchResult> &first = section.searchResultService->searchResult;
            // Each part gets its own service with the request of the first search. Its rows are
            // put in directly, without another getSearchResult, and the count is the size of the
            // group, not the total of the search.
            auto service = SearchResultService::create(first->request);
            service->searchResult->items = groupRows;
            service->searchResult->count = qint64(groupRows.size());
            part.searchResultService = service;
        } else {
            // A copy, because the group's rows overwrite resultItems; a shared object would change
            // the original section and the other parts.
            auto query = std::make_shared<SavedSearchResult>(*section.savedSearchResult);
            Value list = Value::array();
            for (const Value &row : groupRows)
                list.push_back(row);
            query->resultItems = value::dump(list);
            part.savedSearchResult = query;
        }
        split.push_back(std::move(part));
    }
    return split;
}

} // namespace

std::shared_ptr<ReportService> ReportService::create(std::optional<ReportHeader> header, std::optional<qint64> reportHeaderId)
{
    // std::make_shared cannot reach the private constructor, hence the plain new. The object must
    // belong to a shared_ptr, or shared_from_this in getAllSearchResults would throw.
    return std::shared_ptr<ReportService>(new ReportService(std::move(header), reportHeaderId));
}

ReportService::ReportService(std::optional<ReportHeader> header, std::optional<qint64> reportHeaderId)
    : m_header(std::move(header)), m_reportHeaderId(reportHeaderId)
{
}

QString ReportService::reportSearchAddress(const std::optional<QString> &entityAddress, std::optional<EntityType> kind,
                                           int maximumRows)
{
    const QString address = entityAddress.value_or(QStringLiteral("null"));
    if (backend::profile(kind).pageSizeInQueryText)
        return address;
    // For an address ending in "?a=1" and 500 rows, the result ends in "?a=1&", the limit name of
    // the kind and "=500".
    const QLatin1Char joiner(address.contains(QLatin1Char('?')) ? '&' : '?');
    return address + joiner + net::getQueryLimit(kind) + QLatin1Char('=') + QString::number(maximumRows);
}

QCoro::Task<std::vector<MenuAndSearchResult>> ReportService::getAllSearchResults()
{
    return run(shared_from_this());
}

QCoro::Task<std::vector<MenuAndSearchResult>> ReportService::run(std::shared_ptr<ReportService> self)
{
    if (self->m_ran) {
        const std::vector<MenuAndSearchResult> kept = self->m_sections;
        co_return kept;
    }
    // A header that was passed in counts only with a positive id. Otherwise it is replaced by the
    // stored header of m_reportHeaderId, or dropped when there is no such id.
    if (!self->m_header || self->m_header->id.value_or(0) <= 0) {
        self->m_header = self->m_reportHeaderId ? LocalDataRepository::findEntityById<ReportHeader>(*self->m_reportHeaderId)
                                                : std::nullopt;
    }
    // The id given to create wins over the header's own when the lines are looked up.
    const std::optional<qint64> headerId = self->m_reportHeaderId ? self->m_reportHeaderId
                                                                  : (self->m_header ? self->m_header->id : std::nullopt);
    const std::vector<Source> sources = sourcesOf(self->m_header, headerId);

    auto titles = std::make_shared<ReportTitles>();
    std::vector<MenuAndSearchResult> sections;
    // Sources are awaited one after another, which keeps their order. A code that finds nothing
    // adds neither a title nor a section, so the two lists stay in step.
    for (const Source &source : sources) {
        if (source.type == MenuAndSearchResultType::MENU) {
            // Ordering by id makes the choice repeatable when several menu paths share a code: the
            // first one is used.
            std::vector<MenuPath> found = MenuPathRepository::find(MenuPathQuery::byCode(source.code).orderBy(MenuPathQuery::Column::id));
            if (found.empty())
                continue;
            auto menuPath = std::make_shared<MenuPath>(std::move(found.front()));
            auto search = searchOf(menuPath);
            std::shared_ptr<SearchResultService> service = co_await std::move(search);
            titles->append(menuPath->label);
            // The sections share one titles object, so the first section also sees the titles that
            // later sources append.
            sections.push_back({.type = source.type, .searchResultService = service, .menuPath = menuPath, .reportTitle = titles});
        } else {
            Value values = Value::object();
            values["saved_result_code"] = source.code.toStdString();
            std::vector<SavedSearchResult> queries = LocalDataRepository::searchRecordsAsObjects<SavedSearchResult>(
                values, QStringLiteral("saved_search_result"), Value::object(), true);
            if (queries.empty())
                continue;
            auto query = std::make_shared<SavedSearchResult>(std::move(queries.front()));
            titles->append(query->savedResultName);
            sections.push_back({.type = source.type, .savedSearchResult = query, .reportTitle = titles});
        }
    }
    if (isHeaderReport(self->m_header) && !sections.empty())
        sections = splitByGroups(sections.front());
    self->m_sections = sections;
    self->m_ran = true;
    co_return sections;
}

ReportHeaderIntegrator::ReportHeaderIntegrator(std::optional<QString> moduleName, std::optional<QString> applicationCode)
    : m_moduleName(std::move(moduleName)), m_applicationCode(std::move(applicationCode))
{
}

std::vector<ReportHeader> ReportHeaderIntegrator::reports() const
{
    try {
        if (m_moduleName && m_applicationCode)
            return LocalDataRepository::getRecordsAsObjectsFromSQL<ReportHeader>(
                QStringLiteral("SELECT * FROM report_header WHERE module_name = ?1 AND application_code = ?2"),
                {Value(m_moduleName->toStdString()), Value(m_applicationCode->toStdString())});
        return LocalDataRepository::getAllRecordsAsObjects<ReportHeader>();
    } catch (const std::exception &e) {
        qCWarning(lcReports) << "ReportHeaderService getAllListWidgets 2.1 " << e.what();
        return {};
    }
}

QString ReportHeaderIntegrator::noReportsMessage() const
{
    // For the module "wip" the text is "No reports found for wip .", with the blank before the
    // full stop.
    return QStringLiteral("No reports found") + (m_moduleName ? QStringLiteral(" for ") + *m_moduleName : QString()) +
           QStringLiteral(" .");
}

QString ReportHeaderIntegrator::iconOf(const ReportHeader &report)
{
    const QStringList &names = MaterialIcons::baseNames();
    // The binary search relies on baseNames being sorted in QString order; a name out of place
    // could be missed and its report shown with the default icon.
    if (report.icon && std::binary_search(names.cbegin(), names.cend(), *report.icon))
        return *report.icon;
    return QStringLiteral("data_array");
}
