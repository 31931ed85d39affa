/*
 * Builds the menu button of one result row and turns a click on an entry into a call of the
 * caller's callback. The menu is filled once, while the button is made, so it shows the rights and
 * selection of that moment; a row whose selection changes needs a new button. Nothing is carried
 * out here: the callback gets a choice and a form action.
 */
#include "ui/search/result_row_menu_button.h"

#include "ui/kit/material_icon.h"
#include "ui/kit/menu_entries.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace ResultRowMenuButton {

// The definition and menu path are read only during this call, while the callback is copied into
// each item's connection. It must not be empty, since calling an empty std::function throws.
QToolButton *make(const EntityDefinition *definition, const MenuPath *menuPath, bool selected, Chosen chosen,
                  QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("resultRowMenu"));
    button->setAutoRaise(true);
    button->setIcon(MaterialIcon::icon(QStringLiteral("more_vert"), 20, QColor(0x55, 0x55, 0x55)));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // The button as parent frees the menu; setMenu below does not take ownership.
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("resultRowEntries"));
    const QColor iconColor(0x37, 0x47, 0x4F);
    for (const ResultRowMenu::Entry &entry : ResultRowMenu::entries(definition, menuPath, selected)) {
        if (entry.kind == ResultRowMenu::EntryKind::divider) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(MaterialIcon::icon(entry.icon, 18, iconColor), literalMenuText(entry.label));
        item->setEnabled(entry.enabled);
        item->setObjectName(QStringLiteral("rowEntry_") + entry.label);
        const Choice choice = entry.kind == ResultRowMenu::EntryKind::selectRow     ? Choice::selectRow
                              : entry.kind == ResultRowMenu::EntryKind::unSelectRow ? Choice::unSelectRow
                                                                                    : Choice::action;
        // Copied out because the entry reference ends with this pass of the loop, long before a
        // click.
        const FormAction action = entry.action;
        QObject::connect(item, &QAction::triggered, button, [chosen, choice, action] { chosen(choice, action); });
        // Either select kind brings both bulk items, which stay enabled even when the entry itself
        // is disabled.
        if (choice != Choice::action) {
            QAction *all = menu->addAction(MaterialIcon::icon(QStringLiteral("playlist_add_check"), 18, iconColor),
                                           QStringLiteral("Select All"));
            all->setObjectName(QStringLiteral("rowEntry_Select All"));
            QObject::connect(all, &QAction::triggered, button, [chosen] { chosen(Choice::selectAll, FormAction::view); });
            QAction *none = menu->addAction(MaterialIcon::icon(QStringLiteral("remove_done"), 18, iconColor),
                                            QStringLiteral("UnSelect All"));
            none->setObjectName(QStringLiteral("rowEntry_UnSelect All"));
            QObject::connect(none, &QAction::triggered, button, [chosen] { chosen(Choice::unSelectAll, FormAction::view); });
        }
    }
    button->setMenu(menu);
    return button;
}

} // namespace ResultRowMenuButton
