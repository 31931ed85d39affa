#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <memory>

class FormHeader;

// Values some configuration records derive from what the user typed, worked out on the document
// just before the local store writes it. Each operation changes only the document's formData.
class FormLocalUpdates {
public:
    FormLocalUpdates() = delete;

    // chart_code from chart_name for a new chart (no id, "null" or "-1": a copied chart is new);
    // then the label and value pairs edited on the chart data tab. The chart data is put back
    // into formData as an object; the store turns it into its text. A value column holding
    // something that is neither a number, a numeric text, an empty text nor null throws
    // std::invalid_argument after the code was derived.
    static void updateFieldValuesForChartDefinition(FormHeader &document);
    // tab_code from tab_name; tab_content from the rows enabled and disabled on the tab content
    // tab, by the tab's content type.
    static void updateFieldValuesForDashboardTab(FormHeader &document);
    static void updateFieldValuesForDashboardTabWithNavigationList(FormHeader &document,
                                                                   const std::shared_ptr<FormHeader> &tabContent);
    static void updateFieldValuesForDashboardTabWithSavedQuery(FormHeader &document,
                                                               const std::shared_ptr<FormHeader> &tabContent);
    static void updateFieldValuesForDashboardTabWithChartList(FormHeader &document,
                                                              const std::shared_ptr<FormHeader> &tabContent);
    // instance_code from instance_name (also while the code still reads "INSTANCE_CODE").
    static void updateFieldValuesForAppInstance(FormHeader &document);
    // group_code from group_name.
    static void updateFieldValuesForNavigationGroup(FormHeader &document);

    // "Sales Orders" -> "SALES_ORDERS".
    [[nodiscard]] static QString codeFromName(const QString &name);
};
