#pragma once

#include <QString>

#include <optional>

// One condition of a search: the column, the value, and the operator word ("=", "!=",
// ">", ">=", "<", "<=", "STARTS_WITH", "ENDS_WITH", "NULL", "NOT_NULL", their lower-case
// forms; any other word means "contains"). The joining word ("AND" or "OR") is read only by the
// back-end query renderers; local searches join every condition with AND.
// The kind of value the field holds, where its metadata says: OData writes a number or a flag as a
// bare literal and a text in quotes.
struct SearchCriteria {
    enum class ValueKind { unknown, number, boolean };

    QString fieldName;
    std::optional<QString> fieldValue;
    QString condition;
    std::optional<QString> joinOperator;
    ValueKind valueKind = ValueKind::unknown;
    friend bool operator==(const SearchCriteria &, const SearchCriteria &) = default;
};
