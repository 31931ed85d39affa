#pragma once

#include "core/connectors/rest_response.h"
#include "core/foundation/value.h"
#include "core/metadata/list_data_element.h"

#include <QString>

#include <vector>

// How a test run's answer is shown: as a tree, as plain text, as the status information of the
// Log view, and the checks of the Result view held against it.
namespace BizTestAnswer {

// The tree of a value: maps expand at every depth, lists inside lists stay whole (Phantom). Every
// element gets its level and the next process-wide unique number, in the order they are made.
[[nodiscard]] std::vector<ListDataElement> getDataElementList(const Value &value);

// The items as the text view shows them: "null", "[a, b]", "{k: v}", texts without quotes, reals
// with their fractional part ("1.0").
[[nodiscard]] QString plainText(const Value &value);

// "status", "headers", "contentLength", "reasonPhrase" and "request", in this order.
[[nodiscard]] Value responseInformation(const RestResponse &response, const QString &request);

// The statuses of a validation row. A row that could not be held against the answer is neutral,
// never shown as passed.
inline const QString kPassStatus = QStringLiteral("qv_icon_pass");
inline const QString kFailStatus = QStringLiteral("qv_icon_fail");
inline const QString kNotEvaluatedStatus = QStringLiteral("qv_icon_not_evaluated");

// A validation row (element_name, condition, description, expected_value) with "value" and
// "status" added. The element is looked up in the answer's first item (dots walk into objects);
// the row is evaluated when there is an answer, the element is in it and the condition is one of
// =, ==, !=, <>, >, >=, <, <=, contains, starts with, ends with, exists, not exists. Numbers are
// compared as numbers when both sides read as numbers, texts otherwise.
[[nodiscard]] Value evaluatedRow(const Value &storedRow, const std::optional<Value> &items);

} // namespace BizTestAnswer
