#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

// One element of a tree built from nested list data. For Parent the value is the array of child
// elements, for Leaf the plain value, for Phantom the nested list left unexpanded.
struct ListDataElement {
    int level = 0;
    qint64 sequence = 0; // process-wide unique number
    QString name;        // key in the parent object, or 1-based position in the parent list
    Value value;
    ListDataElementValueType valueType = ListDataElementValueType::Leaf;

    // The kind an element of this value gets: objects are parents, lists phantoms, the rest leaves.
    [[nodiscard]] static ListDataElementValueType valueTypeOf(const Value &v);
    [[nodiscard]] QString toString() const;
};
