#pragma once

#include "core/document/form_header.h"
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

// A list of lines of its own (not the tab's form data's) of at most this many gets every line
// document at once; the tab's own lines and longer lists get each line's document when it is
// first looked at (buildWhenLookedAt). A line document takes about 40 us; with a copy of its fields,
// texts and record it took 30-40 KB, and View Data of 10,000 records made them all, 400 MB, most of
// them for lines nobody looked at (its fields are its tab's now: see TabLines).
inline constexpr std::size_t kLinesMadeAtOnce = 500;

// Makes the tab's line documents afresh from its items at once (see the header comment). A line whose
// value is empty takes what the previous line document at its index held; a field the user
// changed there keeps its text and its changed mark, and the previous changed values stay with
// the line. An item that is not a map gets a placeholder line with empty values.
void buildFormsForMultipleLines(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                                const std::shared_ptr<FormHeader> &topLevelFormHeader);

// The same for a tab of many lines, leaving for later the lines nobody has looked at: the tab's
// lines get one entry per item, null except where the previous line document at that index was made
// (it may hold what the user typed, and is made again now as above), and the tab gets a lineMaker
// that makes a null entry, from the tab's items as they are then, when FormHeader::lineAt asks for
// it. What the maker takes of the tab (its definition, child forms, mode, the top-level document's
// create mode) is taken now.
void buildWhenLookedAt(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader);

// needsRebuild, then buildWhenLookedAt when `items` are the tab's own (its form data's "items",
// that very value) or more than kLinesMadeAtOnce, else buildFormsForMultipleLines: a line left for
// later is made from the tab's own items, so a short list of its own is made at once. The tab's
// own lines thus take one way at every length (made at once, 400 lines froze longer than 1,000).
// Answers whether it rebuilt.
bool ensureLinesToShow(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader);


// Writes the changed fields of a parent document (their current texts) into a line map.
void updateDataUsingExistingParent(const FormHeader *parent, Value &line);

// needsRebuild, then buildFormsForMultipleLines when it says so. Answers whether it rebuilt.
bool ensureLineHeaders(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader);

} // namespace LineHeaders
