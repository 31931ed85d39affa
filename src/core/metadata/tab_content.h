#pragma once

#include "core/foundation/value.h"
#include "core/metadata/button_details.h"
#include "core/metadata/tab_data.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The content descriptors of a dashboard tab, stored as one JSON text in dashboard_tab.tab_content
// (and, for saved queries, in report_definition.report_sources):
//   {"NavigationList":{"tabName":"NavigationList","enabledButtons":{"INV-Oracle":10,"OM-Oracle":20}}}
// Each maps the code of an enabled entry to its position.

// Code of an enabled entry -> its position, in stored order.
using EnabledEntries = std::vector<std::pair<QString, qint64>>;

class TabContentList : public TabData {
public:
    std::optional<QString> tabName;
    std::optional<EnabledEntries> enabled;
    // Never set by any operation; printed only.
    std::optional<QString> name;
    std::optional<qint64> sequence;
    std::optional<bool> enableFlag;

    // The class name, which is also the outer key of the stored text.
    [[nodiscard]] const QString &className() const { return m_className; }
    // The key of the enabled map: "enabledButtons", "enabledQueries" or "enabledCharts".
    [[nodiscard]] const QString &enabledKey() const { return m_enabledKey; }

    // {"tabName": ..., <enabledKey>: {...} or null}
    [[nodiscard]] Value toMapForDb() const;
    // Compact JSON of {<className>: toMapForDb()}.
    [[nodiscard]] QString toStringForDb() const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const TabContentList &a, const TabContentList &b)
    {
        return a.m_className == b.m_className && a.tabName == b.tabName && a.enabled == b.enabled
            && a.name == b.name && a.sequence == b.sequence && a.enableFlag == b.enableFlag;
    }

protected:
    TabContentList(QString className, QString enabledKey);
    // Reads the stored text (normally a JSON string value). Anything unreadable leaves the default:
    // the class name as tabName and no enabled map, so a damaged text never fails its row's load.
    void readStored(const Value &stored);

private:
    QString m_className;
    QString m_enabledKey;
};

// Module buttons enabled on a tab (keys of allButtonsInNavigationList).
class NavigationList : public TabContentList {
public:
    NavigationList();
    [[nodiscard]] static NavigationList fromString(const Value &stored);
    [[nodiscard]] std::optional<EnabledEntries> &enabledButtons() { return enabled; }
    [[nodiscard]] const std::optional<EnabledEntries> &enabledButtons() const { return enabled; }
};

// Saved queries (by saved_result_code) enabled on a tab or used as report sources.
class SavedSearchResultList : public TabContentList {
public:
    SavedSearchResultList();
    [[nodiscard]] static SavedSearchResultList fromString(const Value &stored);
    [[nodiscard]] std::optional<EnabledEntries> &enabledQueries() { return enabled; }
    [[nodiscard]] const std::optional<EnabledEntries> &enabledQueries() const { return enabled; }
};

// Charts (by chart_code) enabled on a tab.
class ChartList : public TabContentList {
public:
    ChartList();
    [[nodiscard]] static ChartList fromString(const Value &stored);
    [[nodiscard]] std::optional<EnabledEntries> &enabledCharts() { return enabled; }
    [[nodiscard]] const std::optional<EnabledEntries> &enabledCharts() const { return enabled; }
};

// The module buttons a NavigationList can enable, by key, in this order: "INV-Oracle",
// "OM-Oracle", "MFG-Oracle", "SCCV", "PLM-Oracle", "SCMC-Oracle", "SCM-Oracle", "EAM-Oracle",
// "SCP-Oracle", "SLOG-Oracle". Built once on first use.
using NavigationButtons = std::vector<std::pair<QString, ButtonDetails>>;
[[nodiscard]] const NavigationButtons &allButtonsInNavigationList();

// One entry of a REST record's "links" list as the form screens see it.
struct CloudLinks {
    std::optional<QString> rel;        // "self", "child", "action", ...
    std::optional<QString> href;
    std::optional<QString> name;
    std::optional<QString> kind;       // "item", "collection", "upload", ...
    std::optional<QString> actionType;

    // Text form of "rel", "href", "name", "kind" and "actionType"; other keys are ignored.
    [[nodiscard]] static CloudLinks fromMap(const Value &link);
    // "CloudLinks{_rel: ..., _href: ..., _name: ..., _kind: ...}" (the action type is not printed)
    [[nodiscard]] QString toString() const;
    friend bool operator==(const CloudLinks &, const CloudLinks &) = default;
};
