#pragma once

#include <QString>

#include <optional>

// One condition of a search: the column, the value, and the operator word ("=", "!=",
// ">", ">=", "<", "<=", "STARTS_WITH", "ENDS_WITH", "NULL", "NOT_NULL", their lower-case
// forms; any other word means "contains"). The joining word ("AND" or "OR") is read only by the
// back-end query renderers; local searches join every condition with AND.
struct SearchCriteria {
    QString fieldName;
    std::optional<QString> fieldValue;
    QString condition;
    std::optional<QString> joinOperator;
    friend bool operator==(const SearchCriteria &, const SearchCriteria &) = default;
};
