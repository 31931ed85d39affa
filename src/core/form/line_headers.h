#pragma once

#include "core/document/form_header.h"
#include "core/form/form_screen_records.h"
#include "core/foundation/value.h"
#include "core/metadata/entity_definition.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class MenuFormField;

// The line documents of a lines tab: one FormHeader per element of the tab's items, kept in the
// tab header's formLines at the same index. Every line action, step and card addresses a line by
// that index in both lists, so the two lists are always the same length.
namespace LineHeaders {

// Whether the line documents must be made again: when the tab has no line list, or its length
// differs from the items'. A tab whose lines match its items keeps them, so what the user typed
// into a line survives every redraw of the tab.
[[nodiscard]] bool needsRebuild(const FormHeader &tab, const Value &items);

// The line documents of a tab made afresh from its items, a slice at a time: a tab of thousands of
// lines (View Data of 10,000 records) is made over several turns of the window's event loop. What
// the build reads of the tab (its definition, previous lines, child forms, mode) is taken when it
// starts; the lines go to the tab only when every one is made (`finish`), so the tab's lines and
// its items never differ in length meanwhile. The items are shared with the tab's document and
// looked up at each line (a line that is gone by then gets a placeholder). Used on the window's
// thread only.
class Build {
public:
    Build(std::shared_ptr<AppInstance> appInstance, const FormHeader &tab, TabRecords items,
          const std::shared_ptr<FormHeader> &topLevelFormHeader);
    // Over a list the caller keeps unchanged until the build is done (made in one go).
    Build(std::shared_ptr<AppInstance> appInstance, const FormHeader &tab, const Value &items,
          const std::shared_ptr<FormHeader> &topLevelFormHeader);
    [[nodiscard]] std::size_t count() const { return m_count; }
    [[nodiscard]] bool done() const { return m_lines.size() >= m_count; }
    // Makes up to `count` more lines.
    void makeSome(std::size_t count);
    // Gives the tab the lines made (call once every line is made).
    void finish(FormHeader &tab);

private:
    [[nodiscard]] std::shared_ptr<FormHeader> makeLine(std::size_t index);

    std::shared_ptr<AppInstance> m_appInstance;
    EntityDefinition m_tabDefinition;
    FormHeader::Lines m_previousLines;
    std::shared_ptr<ChildForms> m_childForms;
    std::optional<FormViewMode> m_viewMode;
    [[nodiscard]] const Value &items() const { return m_borrowed ? *m_borrowed : m_items.list(); }

    TabRecords m_items;
    const Value *m_borrowed = nullptr;
    std::size_t m_count = 0;
    bool m_parentInCreate = false;
    // The address the next line is made with: the tab's own for a cycle count's first line, else
    // the line's self link.
    std::optional<QString> m_name;
    std::optional<QString> m_path;
    FormHeader::Lines m_lines;
};

// Makes the tab's line documents afresh from its items at once (see the header comment). A line whose
// value is empty takes what the previous line document at its index held; a field the user
// changed there keeps its text and its changed mark, and the previous changed values stay with
// the line. An item that is not a map gets a placeholder line with empty values.
void buildFormsForMultipleLines(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                                const std::shared_ptr<FormHeader> &topLevelFormHeader);


// Writes the changed fields of a parent document (their current texts) into a line map.
void updateDataUsingExistingParent(const FormHeader *parent, Value &line);

// needsRebuild, then buildFormsForMultipleLines when it says so. Answers whether it rebuilt.
bool ensureLineHeaders(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader);

} // namespace LineHeaders
