#pragma once

#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"

#include <QString>

#include <optional>
#include <vector>

// The conditions of a search written in the filter language of each back end. The renderers are
// pure: one pass over the list, in list order, nothing sorted, merged or dropped.
//
// Values come from the user, so each one is escaped for the literal it stands in (quotes doubled
// for OData and the Oracle-style text, backslash-escaped for SOQL) and then percent-encoded for
// the query string, so that no value can end its literal, add a condition or add a parameter
// ("a&limit=9999" arrives as one value). What a dialect cannot escape is refused with
// net::UnsafeQueryValue, whose text names the field: "^" for ServiceNow, ";" for the Oracle-style
// text, and also , ' " \ for Oracle Cloud's own query. Plain values (letters, digits, "-", ".",
// "_", "~") come out unchanged. Field names come from the entity's configuration and are written
// as they are.
namespace SearchDialects {

// One entry of the condition-word drop-down: the word stored in SearchCriteria::condition and the
// label shown for it.
struct ConditionChoice {
    QString key;
    QString label;
    friend bool operator==(const ConditionChoice &, const ConditionChoice &) = default;
};

// The 14 condition words, in the order the drop-down offers them; labels cut to 30 characters.
[[nodiscard]] std::vector<ConditionChoice> getSearchCriteriaSelectItems();

// "SearchCriteria{fieldName: F, fieldValue: V, condition: C}" (absent values print as "null").
[[nodiscard]] QString toString(const SearchCriteria &criteria);

using Criteria = std::optional<std::vector<SearchCriteria>>;

// ServiceNow encoded query (the value of sysparm_query): every condition followed by "^".
[[nodiscard]] QString findQueryStringSearchCriteriaListForServiceNow(const Criteria &list);

// The WHERE text of a QuickBooks query carried in the address, "+" standing for a blank; conditions
// joined by "+AND". Written into an address as it stands: a LIKE pattern's "%" is written "%25", so
// the server reads "%2024" as "%" and "2024", not as an escape.
[[nodiscard]] QString findQueryStringSearchCriteriaList(const Criteria &list);

// The same conditions as plain SOQL text (" Name LIKE '%New York%' AND ..."), values escaped for
// their quotes only: the whole query is percent-encoded once when it goes into the address.
[[nodiscard]] QString soqlQueryConditions(const Criteria &list);

// The one writer of Salesforce queries, for the search and the list-of-values picker alike. A
// query is put together as plain SOQL (soqlQuery) and goes into the address as the "q" value,
// percent-encoded once, as a whole (soqlQueryValue): a "%" of a LIKE pattern, a blank, a digit
// after the pattern's "%" or a "+" of a value reaches the server as typed.
//
// `select` with the conditions added (" WHERE ..." or, after a query that has a WHERE already,
// " AND ..."), then " LIMIT <limit>" and " OFFSET <offset>" when given.
[[nodiscard]] QString soqlQuery(const QString &select, const Criteria &list, std::optional<int> limit = std::nullopt,
                                std::optional<int> offset = std::nullopt);
// The "q" value of a plain query: every byte but the unreserved ones and "(", ")" percent-encoded,
// a blank written "+".
[[nodiscard]] QString soqlQueryValue(const QString &query);
// The plain query of a "q" value, as the server reads it: "+" is a blank, then the percent escapes.
[[nodiscard]] QString soqlQueryOfValue(const QString &value);

// The Oracle-style filter text. The Oracle-similar and E-Business Suite servers take every condition
// followed by "&" (a joining word OR puts "OR" in front of its condition). Oracle Cloud's own REST
// query syntax wants one q= value whose conditions are joined by ";" (an OR-joined one by " or "),
// so `entityType` oracleCloud renders that form, without a trailing separator.
[[nodiscard]] QString findQueryStringSearchCriteriaListForOracleCloudSimilar(
    const Criteria &list, std::optional<EntityType> entityType = std::nullopt);

// The OData $filter text: each term in "( ... )", terms joined by " and ". A comparison (=, !=, <,
// <=, >, >=) of a field whose kind is known writes a number or a flag bare ("Amount gt 5000",
// "Active eq true") when the value reads as one; every other value stays quoted. The contains form is
// the one of the service's OData version when it is given (contains(F,'V') for 4, V2's
// substringof('V',F) otherwise); without a version `entityType` picks it: contains for the
// Dynamics kinds, substringof for every other kind.
[[nodiscard]] QString findQueryStringSearchCriteriaListForODATA(const Criteria &list,
                                                                std::optional<EntityType> entityType = std::nullopt,
                                                                std::optional<int> odataVersion = std::nullopt);

// The kind of literal a field of that input type takes in a condition: numbers for number fields,
// flags for switches and check boxes; unknown for every other type (and none), which keeps the
// quoted text.
[[nodiscard]] SearchCriteria::ValueKind valueKindOf(std::optional<InputType> inputType);

// The escaping the renderers apply, for the callers that put a value into an address themselves.
[[nodiscard]] QString encodedValue(const QString &value);

} // namespace SearchDialects
