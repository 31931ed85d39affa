#pragma once

#include "core/dashboard/menu_tap.h"
#include "core/foundation/enums.h"
#include "core/metadata/button_details.h"
#include "core/shell/device_details.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class MenuPath;

struct PrimaryNavigationOptions {
    QString icon; // empty: the box shows the outlined error icon
    QString label;
    QString uriPath; // a menu path address, a local table, a module code or a chart key
    std::optional<bool> isCloud;
    std::optional<QString> module;
    std::optional<int> index;
    MenuElementType menuElementType = MenuElementType::box;
    std::optional<EntityType> entityType; // absent: local
    std::optional<EntityType> moduleEntityType;
    std::optional<TextStyle> textStyle;
    std::shared_ptr<EntityDefinition> entityDefinition;
    ButtonDetails::Action ownCallBack;
    std::shared_ptr<MenuPath> menuPath;
    std::optional<int> colorIndex;
    std::shared_ptr<AppInstance> appInstance;
    std::function<void()> onTap; // overrides everything on a box tap
    RoundedBoxDisplayType roundedBoxDisplayType = RoundedBoxDisplayType::simple;
};

// Every menu entry, module button and dashboard button: a box or a list row whose tap opens the
// right screen. Module buttons open the module screen, buttons with their own action run it, and
// everything else goes through the element's menu-tap dispatcher (one tap at a time).
class PrimaryNavigationElement : public QWidget {
    Q_OBJECT
public:
    explicit PrimaryNavigationElement(PrimaryNavigationOptions options, QWidget *parent = nullptr);

    [[nodiscard]] const PrimaryNavigationOptions &options() const { return m_options; }

    // A tap on the box (the menu's choice for a box with menu).
    QCoro::Task<> boxTap(std::optional<ButtonActionType> buttonActionType = ButtonActionType::search);
    // The dispatch with the element's values.
    QCoro::Task<MenuTapOutcome> menuOnTapAction(std::optional<ButtonActionType> buttonActionType);

    // The 22 local configuration tables whose own action is handed the table name.
    [[nodiscard]] static const QStringList &localConfigurationTables();

private:
    PrimaryNavigationOptions m_options;
    EntityType m_entityType;
    MenuTapDispatcher m_dispatcher;
};
