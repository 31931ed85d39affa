#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/value.h"

#include <QString>

class FormHeader;

// Which records a tab of the entity form screen shows and which body shows them.
namespace FormScreenRecords {

// The tab's records, always an array (possibly empty). A document whose form data holds "items"
// shows those lines on every tab but "Actions"; an "items" value that is not a list gives no
// records. Otherwise the "Actions" tab shows one record whose "links" are the document's entity
// actions, and any other tab the document's form data as its one record. No document, no records.
[[nodiscard]] Value tabRecords(const FormHeader *document, const FormTabTitle &tab);

// Moves the links of group "attachment" of every record into its own "attachments" list; records
// that already have "attachments" are left alone, so running it twice changes nothing.
void splitAttachments(Value &records);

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
