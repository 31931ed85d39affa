#pragma once

#include "core/foundation/value.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>

// Link paths whose placeholders name a record's fields: "lines/{{poHeaderId}}",
// "lines?q=itemId={{itemId}};orgId={{orgId}}", "x?q=SELECT+Id+FROM+Y+WHERE+a={{b}}".
namespace net {

// Fills every "{{name}}" of the path from the record. A name is looked up as written, in camel
// case, and with or without the "vv" prefix ("vvInvOrgCode" <-> "invOrgCode"). A condition whose
// field the record lacks is dropped from the query; a path-segment placeholder without a value
// stays. Values are escaped for the literal they sit in (SOQL, or a quoted OData/Oracle literal)
// and percent-encoded, so they can never add a segment, a parameter or a condition.
//
// The record may be changed: when its "items" list starts with a map, that map's entries are
// copied into the record under keys the record does not hold yet. A null record pointer leaves
// the placeholders in place; a record that is not a map answers absent, as does an absent path.
//
// Two query dialects have no documented escape for some characters, so a value holding one is
// refused (UnsafeQueryValue, whose text a user may see): "^" in a ServiceNow encoded query
// ("?sysparm_query=") and any of ; , ' " \ in an Oracle REST query ("?q=", not SOQL). A link of a
// local entity is no such query (its values become bound SQL values): `backEndQuery` false.
[[nodiscard]] std::optional<QString> replacePathParamsWithValue(const std::optional<QString> &path, Value *record,
                                                                bool backEndQuery = true);

// A value that cannot be put into a query without changing the query.
struct UnsafeQueryValue : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The refusals above, for every writer of those query dialects (search forms, pickers, links):
// percent-encoding does not help, as the server decodes the address before it parses the query.
// Throws UnsafeQueryValue naming the field when the value holds "^" (ServiceNow encoded query)...
void refuseInServiceNowQuery(const QString &name, const QString &text);
// ... or one of ; , ' " \ (Oracle REST "q=" query, whose literals have no escape)...
void refuseInOracleQuery(const QString &name, const QString &text);
// ... or ";", which ends a condition of the Oracle-style query even inside its quotes.
void refuseConditionSeparator(const QString &name, const QString &text);

// An account combination split into its segments on the first of ".", "-", "|", "_" it holds.
[[nodiscard]] QStringList getSegmentsFromCombination(const QString &combination);

// The address parsed from the trimmed text; throws std::invalid_argument when it is not one.
[[nodiscard]] QUrl getUrl(const QString &text);

} // namespace net
