#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/tab_data.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// One constant button of a dashboard or admin list. The icon is the Material icon name.
class ButtonDetails : public TabData {
public:
    // What a tap runs: the context it was tapped in and, for local tables, the code.
    using Action = std::function<void(QObject *context, const QString &code)>;

    ButtonDetails() = default;
    ButtonDetails(QString icon, QString code, QString label, std::optional<EntityType> entityType,
                  Action onPressed = {}, std::optional<QString> moduleCode = {}, bool isCloud = false)
        : icon(std::move(icon)), code(std::move(code)), label(std::move(label)), onPressed(std::move(onPressed)),
          entityType(entityType), moduleCode(std::move(moduleCode)), isCloud(isCloud)
    {
    }

    QString icon;
    QString code;  // module code, or the local table or screen the button opens
    QString label; // the text under the icon
    Action onPressed; // empty for module buttons: the menu-tap dispatcher handles them
    std::optional<EntityType> entityType; // modulePath for a module, local for a table or screen
    std::optional<QString> moduleCode;
    bool isCloud = false;
};
