#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <vector>

// One element of a tree built from nested list data. A Parent holds its child elements in
// `children` (its value stays null), a Leaf the plain value, a Phantom the nested list left
// unexpanded.
struct ListDataElement {
    int level = 0;
    qint64 sequence = 0; // process-wide unique number
    QString name;        // key in the parent object, or 1-based position in the parent list
    Value value;
    ListDataElementValueType valueType = ListDataElementValueType::Leaf;
    std::vector<ListDataElement> children; // a Parent's elements
    bool hidden = false;                   // a hidden element shows nothing

    [[nodiscard]] QString toString() const;
};
