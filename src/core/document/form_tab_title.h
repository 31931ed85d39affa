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

    // "REFERENCE" and "reference", bare or after "FormTabType.", give reference; every other
    // text gives child.
    [[nodiscard]] static FormTabType getFormTabType(const QString &text)
    {
        const QString bare = text.startsWith(QLatin1String("FormTabType.")) ? text.mid(12) : text;
        return bare == QLatin1String("REFERENCE") || bare == QLatin1String("reference") ? FormTabType::reference
                                                                                       : FormTabType::child;
    }
};
