#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/value.h"

#include <QString>

#include <memory>

class FormHeader;

// The records a tab shows: the document's own lines, shared with it and never copied, or a list of
// their own (one record, the actions). The lines are looked up in the document's form data at every
// use: a line action or a save may change them in place or replace them, and no reference into
// them outlives that, so take an element, use it, and look it up again next time (never keep a
// reference to one across a turn of the event loop). Copies of a TabRecords share the same list.
// Used on the window's thread only, as the document is.
class TabRecords {
public:
    TabRecords() : TabRecords(Value::array()) {}
    // A list of their own (a value that is not a list gives none).
    explicit TabRecords(Value list);
    // The "items" of the form data, as they are at each use (none while it holds no list).
    [[nodiscard]] static TabRecords linesOf(std::shared_ptr<const Value> formData);

    // Always a list.
    [[nodiscard]] const Value &list() const;
    const Value &operator*() const { return list(); }
    const Value *operator->() const { return &list(); }
    // Whether these are the lines of that very form data, not a copy of them.
    [[nodiscard]] bool isLinesOf(const Value *formData) const { return m_linesOf && m_source.get() == formData; }

private:
    std::shared_ptr<const Value> m_source;
    bool m_linesOf = false;
};

// Which records a tab of the entity form screen shows and which body shows them.
namespace FormScreenRecords {

// The tab's records, always an array (possibly empty). A document whose form data holds "items"
// shows those lines on every tab but "Actions"; an "items" value that is not a list gives no
// records. Otherwise the "Actions" tab shows one record whose "links" are the document's entity
// actions, and any other tab the document's form data as its one record. No document, no records.
// The document's lines are shared, not copied (10,000 lines took 12 ms and their size again a copy).
[[nodiscard]] TabRecords tabRecords(const FormHeader *document, const FormTabTitle &tab);

// Moves the links of group "attachment" of every record into its own "attachments" list; records
// that already have "attachments" are left alone, so running it twice changes nothing.
void splitAttachments(Value &records);
// The same on a tab's records: when no record has links to split (View Data's rows), the records
// stay shared; otherwise they become a list of their own, split, and the document's stay as they are.
void splitAttachments(TabRecords &records);

enum class TabBody { noElements, nonFormPage, singleRecord, lines };
// The body of a tab. A tab body that once showed a single record keeps showing it
// (`onceSingle` is the body's memory, updated here).
[[nodiscard]] TabBody chooseTabBody(const FormHeader *document, const FormTabTitle &tab, const Value &records,
                                    bool &onceSingle);

// A record that announces a new entity definition ("zanDoroNewEntityDefinition" true) puts the
// header in create mode and, with the parent's key value, records it in the changed values and
// adds the read-only fields "zanDoroNewEntityDefinition" and "zanDoroParentPrimaryKeyValue" to a
// definition that lists fields (each once). Answers whether the record announced one.
bool prepareNewEntityDefinition(FormHeader &header, const Value &record);

// "No elements defined for " and the tab's title.
[[nodiscard]] QString noElementsText(const FormTabTitle &tab);
// "No elements found for " and the tab's title: a tab the form no longer lists.
[[nodiscard]] QString notListedText(const FormTabTitle &tab);

} // namespace FormScreenRecords
