#pragma once

#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <optional>

class AppInstance;
class FormHeader;

// Reading the outcome of a write out of a back end's answer. Business systems often answer a
// write with a success status and tell the real outcome in the body (an error flag, a return
// status, an error object, lists of error messages, or the id of the inserted row).
namespace BusinessErrors {

// True when the answer carries an error marker: "ErrorsExistFlag" true (text or flag),
// "ReturnStatus" "ERROR", or an "error" member.
[[nodiscard]] bool hasErrorMarker(const Value &answer);

// Sets the document's status and message from a write's answer and answers the message; writes a
// filled message to the session log under the request's path and shows it as the form message.
// Only 200, 201 and 204 without an error marker count as saved (status updated) and are folded
// back into the document; 405 and answers with a marker are failures whose message is still read
// from the markers; every other status (or none) is a failure with the body as its message.
// `instance` is the one the document was saved on: its own links are held against it.
QString logBusinessErrorFromRestReturn(FormHeader &document, const Value &answer, std::optional<int> statusCode,
                                       const std::optional<QString> &path, const QString &body,
                                       const AppInstance *instance);

// Brings the document up to date with a saved record's answer: answered values into the field
// controls and the form data, update mode, and its own and its child forms' addresses from the
// answer's links. A "self" or "child" link is taken only where ServerLink's rule lets it go inside
// the entity's service on `instance` (RowAddress::recordAddress), and then as the rule writes it;
// any other is not taken (and logged): the next save or read would otherwise send the record there.
void updateFormDataAfterPost(FormHeader &document, const Value &answer, const AppInstance *instance);

} // namespace BusinessErrors
