#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class FormHeader;
class MenuFormField;
class MenuPath;

// The decisions of the views over a tab's records and lines, without widgets: which layout a tab
// opens in, the flow menu of the lines tab, the steps of the step form, and the cards of the
// line card list.
namespace LinesTabLogic {

// ---- single-record tab ----

// The first layout of a single-record tab: none (the detailed form) on the "Actions" tab; the
// menu path's default when it names one; a step form for a new record; else none.
[[nodiscard]] std::optional<FormDisplayType> firstSingleLayout(const FormTabTitle &tab, const MenuPath *menuPath,
                                                               std::optional<FormViewMode> mode);
// Turns a record into a one-line item list (before a line is added from the table layout). The
// line keeps every key of the record, the definition's fields first in their order (missing ones
// as ""), then the record's other keys; the record as it was stays the header's formHeaderData
// when that holds nothing. A document that already has an "items" list is left alone.
void convertMapToListFormData(FormHeader &header);

// ---- lines tab ----

struct FlowEntry {
    QString key;
    QString text;
    QString icon; // Material icon name
};
// The six entries of the lines tab's flow menu, by key.
[[nodiscard]] const std::vector<FlowEntry> &flowEntries();
// The entries offered while a format is shown: the four other formats, then "menu".
[[nodiscard]] std::vector<FlowEntry> flowMenuFor(FormDisplayType shown);
[[nodiscard]] std::optional<FormDisplayType> formatOfKey(const QString &key);
// 40 on a wide screen for a header shown as a table, else 0.
[[nodiscard]] int messageInset(double deviceWidth, const FormHeader &header);

// ---- step form ----

// The line a step form shows: the tab itself for a single record; otherwise the line at the
// index, clamped to the lines there are (absent without lines). Read again at every build.
[[nodiscard]] int clampedLineIndex(int index, const FormHeader &tab);
[[nodiscard]] std::shared_ptr<FormHeader> stepDocument(FormHeader &tab, const std::shared_ptr<FormHeader> &self,
                                                       FormEntityType type, int index);
// The fields that become steps: the required ones; without any, the first five editable fields
// that have a label.
[[nodiscard]] std::vector<std::shared_ptr<MenuFormField>> stepFields(const FormHeader &document);
[[nodiscard]] QString stepTitle(int stepNumber, const MenuFormField &field);

// ---- line cards ----

// Readies line `index` for its card: the tab's definition (a copy), read-only when the entity
// allows neither post nor patch, its field list, its entity path.
void prepareLineForCard(FormHeader &line, const FormHeader &tab);
// The one-line summary of a card: up to the setting plus one short values, "Item <index>"
// without any.
[[nodiscard]] QString cardSummary(const Value &data, int index, int noOfElementsOnTitle);
[[nodiscard]] QString cardTitle(const Value &data, int index, int noOfElementsOnTitle);

struct LineMenuEntry {
    QString text;
    QString icon; // Material icon name
    FormAction action;
    bool enabled = true;
};
// The action menu of a line card (and, with the child texts, of a child-form row).
[[nodiscard]] std::vector<LineMenuEntry> lineMenuEntries(const FormHeader &line, const FormHeader *postSource,
                                                         const MenuPath *menuPath, bool childTexts = false);

} // namespace LinesTabLogic
