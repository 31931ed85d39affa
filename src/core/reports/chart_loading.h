#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/reports/chart_records.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class MenuPath;

// A chart header with the records fetched for it and the menu path whose entity gave their
// address. `data` is shared and read-only: the same records may be drawn by several charts.
struct [[gnu::abi_tag("cxx11")]] ChartHeaderWithData {
    ChartHeader chartHeader;
    std::shared_ptr<const Value> data; // the reply's record list; null when the reply gave none
    std::shared_ptr<MenuPath> menuPath;
    bool capped = false;               // the source holds more records than a chart reads
    // The local table whose rows were read with the drawn columns only; View Data reads it whole.
    std::optional<QString> narrowedTable;
};

// The records of one chart address as read: at most ChartHeaderIntegrator::kMaxRecords of them,
// and whether the source held more.
struct [[gnu::abi_tag("cxx11")]] ChartRecords {
    std::shared_ptr<const Value> rows; // null when the reply gave no list
    bool capped = false;
    std::optional<QString> narrowedTable; // the local table, when only some columns were read
};

// Turns a chart header into the records to draw: the instance of its application, the menu path
// of its entity, the entity's full address, and the records fetched once per address and kept in
// CacheState::genericDataCacheWithUrl until the next login clears the caches.
class ChartHeaderIntegrator {
public:
    // The most records one chart reads: the server's next pages are followed up to it.
    static constexpr int kMaxRecords = 10000;
    // What a chart says when its source held more records than it reads.
    [[nodiscard]] static QString cappedNotice();

    ChartHeaderIntegrator(std::optional<QString> moduleName = std::nullopt,
                          std::optional<QString> applicationCode = std::nullopt,
                          std::shared_ptr<AppInstance> appInstance = nullptr);

    // Absent when no instance serves the header's application; throws when no menu path
    // describes its address, or when the read fails (nothing is cached then): no answer, a
    // refusal or another failed status, a web page where records were asked for, a body that is
    // not JSON, a later page that fails. The error says which, for the user to read.
    [[nodiscard]] QCoro::Task<std::optional<ChartHeaderWithData>> getChartData(ChartHeader header) const;

    // The given instance, else the last loaded instance of the application code (two absent codes
    // are equal); null when none.
    [[nodiscard]] static std::shared_ptr<AppInstance> instanceFor(const std::optional<QString> &applicationCode);
    // The menu path of a header's address: the first whose path_url (and path_code, when the
    // header gives one with content) equals the header's; when none does, the first that contains
    // them. Null when neither finds one.
    [[nodiscard]] static std::shared_ptr<MenuPath> menuPathFor(const ChartHeader &header);
    // The entity's full address for the instance; absent without a host or path.
    [[nodiscard]] static std::optional<QString> addressFor(const AppInstance &instance, const MenuPath &menuPath,
                                                           const ChartHeader &header);
    // The records of an address: a cached non-empty list is answered without a request; otherwise
    // the instance's connector reads it as the tab and list-of-values roads read a collection,
    // following the server's next pages up to kMaxRecords, and the rows of a successful reply
    // replace what the cache held. A failed read throws (see getChartData) and caches nothing. A
    // local instance's address is a table: its rows are read from the database, never cached.
    // From a local table only `columns` are read when the table has any of them (a chart draws
    // two or three of its columns); without them every column is.
    [[nodiscard]] static QCoro::Task<ChartRecords> dataForAddress(QString address, std::shared_ptr<AppInstance> instance,
                                                                  QStringList columns = {});
    // The columns a header's chart draws: the names of its chart fields, in order, once each.
    [[nodiscard]] static QStringList drawnColumns(const ChartHeader &header);
    // Every column of a local table's first kMaxRecords rows, for View Data of a chart drawn from
    // fewer of them: read on the serving thread of BackgroundReads (10,000 rows held the window
    // about 40 ms), while the window's loop turns on. Answers the rows as one list the caller
    // owns; throws DbError when the table cannot be read or the file was closed meanwhile.
    [[nodiscard]] static QCoro::Task<Value> wholeLocalRows(QString table);
    // A list of the drawn records of its own, for View Data to change, copied on the pool: 10,000
    // records took the window's thread too long. The chart may go on drawing from `drawn`
    // meanwhile: neither side changes it, so both may read it at once.
    [[nodiscard]] static QCoro::Task<Value> copyOfDrawnRecords(std::shared_ptr<const Value> drawn);

    // The headers the chart list shows: of the module and application when both are set (in
    // stored order), else every header. Empty when the read fails.
    [[nodiscard]] std::vector<ChartHeader> listedHeaders() const;
    // "No charts found" [" for " module] " ." for a list without headers.
    [[nodiscard]] QString noChartsMessage() const;
    // The icon a header's tile shows: its own when the icon table knows it, else "bubble_chart".
    [[nodiscard]] static QString iconOf(const ChartHeader &header);

    // The chart's label and value fields: the chart_field rows whose chart_definition_id equals
    // the header's id exactly, in table order; absent for a header without an id.
    [[nodiscard]] static std::optional<std::vector<ChartField>> chartFieldsOf(const ChartHeader &header);

private:
    static QCoro::Task<std::optional<ChartHeaderWithData>> chartDataFor(std::shared_ptr<AppInstance> given, ChartHeader header);

    std::optional<QString> m_moduleName;
    std::optional<QString> m_applicationCode;
    std::shared_ptr<AppInstance> m_appInstance;
};

// The charts a module's navigator or a module group's dashboard panel offers.
struct ModuleChartQuery {
    std::optional<QString> moduleName;
    std::shared_ptr<AppInstance> appInstance;
    std::optional<ModuleGroupType> moduleGroupType; // when set, the dashboard's charts; it decides over moduleName
};

namespace ModuleCharts {

// The offered headers, highest sequence first, each once even when its module sits in several
// matching groups. Empty when the query has nothing to select by or the read fails.
[[nodiscard]] std::vector<ChartHeader> headersFor(const ModuleChartQuery &query);
// The headers with their records, one after the other; a header without a menu path is left
// out. Absent when the query has nothing to select by; throws when a fetch fails.
[[nodiscard]] QCoro::Task<std::optional<std::vector<ChartHeaderWithData>>> load(ModuleChartQuery query);
// Hides a chart for good: clears its dashboard and navigator flags in its stored row. Answers why
// the row was not saved (the busy database's refusal during a long write, a failed write), absent
// when it was; a chart still flagged for all dashboards or navigators shows again.
[[nodiscard]] std::optional<QString> hide(ChartHeader header);

} // namespace ModuleCharts
