#pragma once

#include "core/foundation/enums.h"
#include "core/reports/report_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class MenuPath;
class SavedSearchResult;
class SearchResultService;

// The tab titles of one report run: entry i titles section i. Every section of a run holds the
// same list.
using ReportTitles = QList<std::optional<QString>>;

// One section (one tab) of a report run. A MENU section carries a search already run; a
// SAVED_QUERY section carries the saved query, which its screen runs when shown.
struct [[gnu::abi_tag("cxx11")]] MenuAndSearchResult {
    MenuAndSearchResultType type = MenuAndSearchResultType::MENU;
    std::shared_ptr<SearchResultService> searchResultService;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<SavedSearchResult> savedSearchResult;
    std::shared_ptr<ReportTitles> reportTitle;
};

// Runs one report into its ordered sections. Sections come in the order of the report's lines,
// whatever their kinds; a header report is its one source split into one section per value of
// its rows' first column. Made per run and held by a shared_ptr: the run keeps the service alive
// while it waits.
class ReportService : public std::enable_shared_from_this<ReportService> {
public:
    // The largest number of rows a report asks of a back end.
    static constexpr int kMaximumRows = 500;
    // Local sections read at most this many rows.
    static constexpr int kLocalRows = 999;

    [[nodiscard]] static std::shared_ptr<ReportService> create(std::optional<ReportHeader> header,
                                                               std::optional<qint64> reportHeaderId);

    // The sections of the report; a second call answers the first run's sections without reading
    // anything. Throws when a step fails (a failed fetch, a saved header report whose rows are
    // unreadable): no partial list is answered.
    [[nodiscard]] QCoro::Task<std::vector<MenuAndSearchResult>> getAllSearchResults();

    // The address a report section of an entity fetches: the entity's full address with the back
    // end's page-size parameter (after "&" when the address already has a "?"). Kinds that write
    // their page size inside the query text keep the address as it is.
    [[nodiscard]] static QString reportSearchAddress(const std::optional<QString> &entityAddress,
                                                     std::optional<EntityType> kind, int maximumRows = kMaximumRows);

    [[nodiscard]] const std::optional<ReportHeader> &reportHeader() const { return m_header; }

private:
    ReportService(std::optional<ReportHeader> header, std::optional<qint64> reportHeaderId);
    static QCoro::Task<std::vector<MenuAndSearchResult>> run(std::shared_ptr<ReportService> self);

    std::optional<ReportHeader> m_header;
    std::optional<qint64> m_reportHeaderId;
    std::vector<MenuAndSearchResult> m_sections;
    bool m_ran = false;
};

// The reports a report list offers.
class ReportHeaderIntegrator {
public:
    ReportHeaderIntegrator(std::optional<QString> moduleName = std::nullopt,
                           std::optional<QString> applicationCode = std::nullopt);

    // Of the module and application when both are set (values bound), else every report; empty
    // when the read fails.
    [[nodiscard]] std::vector<ReportHeader> reports() const;
    // "No reports found" [" for " module] " ." for a list without reports.
    [[nodiscard]] QString noReportsMessage() const;
    // The report's own icon when the icon table knows it, else "data_array".
    [[nodiscard]] static QString iconOf(const ReportHeader &report);

private:
    std::optional<QString> m_moduleName;
    std::optional<QString> m_applicationCode;
};
