#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <optional>

class FormHeader;

// The bodies of the write requests of a cloud save, built from what the user changed and what
// was loaded. All of them are synchronous and keep no state; they write only into the maps they
// are given.
namespace SavePayload {

// The list key of item lists: "objects" for Oracle-style REST services, "items" for every other
// kind.
[[nodiscard]] QString itemKeyFor(const FormHeader &document);

// The body of a create request. A document whose only form-data member is the item list is sent
// as one map per item under itemKey; any other as one flat record: the loaded values (numbers and
// flags as their text, unfilled ones and the bookkeeping members left out), then the changed
// values over them, then the default values of fields still without a value. A loaded list is
// folded into the record only when it holds exactly one map, and never over a member already
// there, so a line's values never replace the header's. A null stays a JSON null.
[[nodiscard]] Value mergeChangedAndFormData(const Value &changedData, const FormHeader &document,
                                            const std::optional<QString> &itemKey = std::nullopt);
// One map per changed item: the changed values, then the loaded values of that item, then the
// edited texts of the line document at that position, then the default values.
// Throws std::invalid_argument when the loaded items are not a list of maps.
[[nodiscard]] Value mergeChangedAndFormDataForMultipleHeaderItems(const Value &changedData,
                                                                  const FormHeader &document,
                                                                  const QString &itemKey);

// True for the default-value tokens a body may carry ("QV_UNIQUE_ID" and the others; exact text).
[[nodiscard]] bool isDefaultValueToken(const Value &value);
// The value of a token now, as it is sent: a text, or null for the tokens that stand for nothing.
[[nodiscard]] Value tokenValue(const QString &token);
// Replaces the tokens of a create body by their values, each computed where it stands: top-level
// values, values of maps inside top-level lists, and values of maps in lists inside those maps.
void updateQVConstants(Value &body);
// Replaces the top-level tokens of an update's changes; nested values are left alone.
void updateTopLevelQVConstants(Value &changes);
// Completes the changes of a PUT with the filled form-data values they lack, so the PUT carries
// the whole record as the server keeps it: without the read record's bookkeeping ("@odata.*",
// "__metadata", unexpanded "__deferred" links, the screen's markers), with read-only fields as
// they were read, and with edited texts in the JSON type of the value they replace (a number
// stays a number). Throws std::invalid_argument for a document without form data.
void updateChangedData(const FormHeader &document, Value &changedData);

// A field's text in the JSON type of the value it replaces: a number stays a number and a flag a
// flag when the text still reads as one; anything else (and a value that was no text) as it is.
[[nodiscard]] Value typedLike(const Value &loaded, const Value &changed);

// The texts of the document's number fields in a payload as JSON numbers where they read as one
// ("500" gives 500, "11.5" gives 11.5); other keys and texts that are no number stay as they are.
// For OData V4 services, which refuse a number sent as text.
void numbersAsNumbers(Value &payload, const FormHeader &document);

} // namespace SavePayload
