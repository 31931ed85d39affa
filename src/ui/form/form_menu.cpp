/*
 * Shows a flat header button whose click builds a new pop-up menu from the screen's current
 * entries. Each entry carries its action as an integer; a choice is cast back to a FormAction and
 * run as a detached task on the screen controller, which is held by reference and so has to
 * outlive the button.
 */
#include "ui/form/form_menu.h"

#include "core/form/form_screen_controller.h"
#include "core/foundation/task.h"
#include "core/shell/device_details.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/menu_entries.h"

#include <QMenu>

FormMenu::FormMenu(FormScreenController &screen, const QColor &buttonColor, QWidget *parent)
    : QToolButton(parent), m_screen(screen)
{
    setObjectName(QStringLiteral("formMenuButton"));
    const int size = qRound(DeviceDetails::defaultFontSize() * 1.6);
    setIcon(MaterialIcon::icon(QStringLiteral("more_vert"), size, buttonColor));
    setIconSize(QSize(size, size));
    setAutoRaise(true);
    setToolTip(QStringLiteral("Actions"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        // The menu is a child of the button, so without WA_DeleteOnClose each click would leave
        // one more menu behind.
        QMenu *menu = buildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

QMenu *FormMenu::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("formMenu"));
    menu->setStyleSheet(QStringLiteral("QMenu { background: white; color: #263238; }"
                                       " QMenu::item { padding: 8px 24px 8px 12px; }"
                                       " QMenu::item:selected { background: #ECEFF1; }"));
    for (const auto &entry : m_screen.menuEntries())
        PopUpMenuItemData{entry.action, entry.label, entry.icon, true}.addTo(menu);
    // Relies on addTo having stored the FormAction as an integer in the action's data.
    connect(menu, &QMenu::triggered, this, [this](QAction *action) {
        choose(static_cast<FormAction>(action->data().toInt()));
    });
    return menu;
}

void FormMenu::choose(FormAction action)
{
    task::detach(m_screen.completeFormFunction(action, this));
}
