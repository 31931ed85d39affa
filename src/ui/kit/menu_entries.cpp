/*
 * Builds a result row's action menu as plain data and then turns each entry into a menu item.
 * rowActionMenuEntries decides which entries exist and which can be chosen; addTo puts one of them
 * into a QMenu and stores the action's number on it, so a click can be matched without its text.
 * Shortcut marks are escaped only at that last step, which leaves the labels in the data as
 * written.
 */
#include "ui/kit/menu_entries.h"

#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/material_icon.h"

#include <QAction>
#include <QMenu>

QString literalMenuText(const QString &label)
{
    // QString::replace edits in place, hence the copy: "Fetch & View" becomes "Fetch && View".
    QString text = label;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction *PopUpMenuItemData::addTo(QMenu *menu) const
{
    const int size = qRound(DeviceDetails::defaultFontSize());
    auto *entry = menu->addAction(MaterialIcon::icon(icon, size, SettingsState::instance().primaryColor),
                                  literalMenuText(label));
    // Stored as an int, so code that reads data() back has to cast it to FormAction.
    entry->setData(static_cast<int>(action));
    entry->setEnabled(enabled);
    entry->setObjectName(QStringLiteral("menuEntry_") + toValue(action));
    return entry;
}

std::vector<PopUpMenuItemData> rowActionMenuEntries(const EntityDefinition *entityDefinition, const MenuPath *menuPath)
{
    const bool local = entityDefinition && entityDefinition->entityType == EntityType::local;
    // A menu path, when there is one, decides alone, even for a local entity. Only a flag of
    // exactly 1 enables the entry; 0 and an unset flag both disable it.
    const auto allowed = [&](std::optional<int> flag) { return menuPath ? flag == 1 : local; };
    const bool configRow = entityDefinition && entityDefinition->entityPath == QStringLiteral("menu_path");
    std::vector<PopUpMenuItemData> entries{
        {FormAction::view, QStringLiteral("View"), QStringLiteral("visibility"), true},
        {FormAction::fetch, QStringLiteral("Fetch & View"), QStringLiteral("sync"),
         allowed(menuPath ? menuPath->allowGet : std::nullopt)},
        {FormAction::duplicateHeader, QStringLiteral("Copy"), QStringLiteral("content_copy"),
         allowed(menuPath ? menuPath->allowPost : std::nullopt)},
        {FormAction::delete_, QStringLiteral("Delete"), QStringLiteral("delete"),
         allowed(menuPath ? menuPath->allowDelete : std::nullopt)},
    };
    if (configRow) {
        entries.push_back({FormAction::navigate, QStringLiteral("Navigate"), QStringLiteral("arrow_forward"), true});
        entries.push_back({FormAction::syncRestApiWithServer, QStringLiteral("Sync Server"),
                           QStringLiteral("upload"), true});
    } else {
        entries.push_back({FormAction::resetEntity, QStringLiteral(" Reset Entity"), QStringLiteral("settings_backup_restore"), true});
        entries.push_back({FormAction::updateEntity, QStringLiteral(" Update Entity"), QStringLiteral("update"), true});
    }
    // The definition may be null, so it is tested before its postUrl is read.
    if (entityDefinition && entityDefinition->postUrl)
        entries.push_back({FormAction::navigateToPost, QStringLiteral("Post"), QStringLiteral("post_add"), true});
    return entries;
}
