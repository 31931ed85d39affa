#pragma once

#include "core/foundation/enums.h"

#include <QString>

#include <optional>

// One tab of the form being built: the title shown, the key under which the tab's data sits in
// the document (the whole title handed in), and its kind. Tabs are matched by their shown title.
class FormTabTitle {
public:
    QString title;
    QString key;
    std::optional<FormTabType> formTabType;
};
