#pragma once

#include <QString>

#include <optional>

// One condition of a local search: the column, the value, and the operator word ("=", "!=",
// ">", ">=", "<", "<=", "STARTS_WITH", "ENDS_WITH", "NULL", "NOT_NULL", their lower-case
// forms; any other word means "contains").
struct SearchCriteria {
    QString fieldName;
    std::optional<QString> fieldValue;
    QString condition;
    friend bool operator==(const SearchCriteria &, const SearchCriteria &) = default;
};
