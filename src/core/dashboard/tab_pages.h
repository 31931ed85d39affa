#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/message_box.h"
#include "core/metadata/saved_search_result.h"
#include "core/metadata/tab_header.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;

// What one tab line puts on its tab page, and where.
struct TabLineContent {
    enum class Kind { noData, moduleGroup, chart, message, savedQuery, report };
    DisplayArea area = DisplayArea::contentTop;
    Kind kind = Kind::noData;
    std::shared_ptr<AppInstance> instance;
    std::optional<ModuleGroupType> groupType; // moduleGroup
    Value row;                                // the chart_header or report_header row
    std::optional<MessageBox> message;        // message
    std::optional<SavedSearchResult> savedQuery;
};

// Assembles a configured tab page from its tab lines. Nothing is kept: every call reads again.
class TabHeaderIntegrator {
public:
    std::shared_ptr<TabHeader> tabHeader;
    std::optional<qint64> tabHeaderId;
    std::shared_ptr<AppInstance> appInstance;

    // One content per line in sequence order; a page without lines gives one no-data content in
    // the top content area.
    [[nodiscard]] std::vector<TabLineContent> getAllMappedTabContents();
    // The instance a line is shown for: the integrator's, else the line's or the header's
    // instance code, else the line's or the header's application code.
    [[nodiscard]] std::shared_ptr<AppInstance> appInstanceFor(const TabLine &line) const;

    // Every tab header, for the tab list.
    [[nodiscard]] static std::vector<TabHeader> allTabHeaders();
    // Exact text (bare or "DisplayArea." qualified); anything else is the top content area.
    [[nodiscard]] static DisplayArea displayAreaFromString(const std::optional<QString> &text);
    // The layout order of the areas on the page.
    [[nodiscard]] static const std::vector<DisplayArea> &layoutOrder();
    // Chart boxes are at least 400 square, plus room for the chart's title and margins.
    [[nodiscard]] static double chartBoxHeight(const Value &chartRow, double fontSize);
    [[nodiscard]] static double chartBoxWidth(const Value &chartRow, double fontSize);

    // Opens the tab header's record in its form for editing (the tab_header menu path's form);
    // nothing opens when that menu path is missing.
    static QCoro::Task<> navigateToTabHeader(QPointer<QObject> context, TabHeader header);

    // The point-of-sale entry that the page header of one configured tab page carries.
    [[nodiscard]] static bool offersPointOfSale(const TabHeader *header);

private:
    [[nodiscard]] TabLineContent contentOf(const TabLine &line) const;
};
