#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/navigation_group.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a generator knows when it turns the first descriptor of a table into a menu path.
struct PathDerivationContext {
    QString applicationCode;
    QString applicationName;
    QString basePath;
    EntityType kind = EntityType::oracleCloudSimilar;
    // The navigation groups a path may join by the words of its name, in order.
    QList<std::shared_ptr<NavigationGroup>> navGroups;
    // A whole number from 0 to bound - 1; picks the path's icon. Uniformly random unless a test
    // installs its own.
    std::function<int(int bound)> randomIndex;
    // The local database's own tables: fields follow the local-schema rules, and with the kind
    // `local` the path keeps the table's name.
    bool localSchema = false;
};

// Builds the menu path (with its entity definition and first form field) of one back-end table
// from the table's first column descriptor: names and labels, allowed operations, hooks, module,
// navigation group and icon. Nothing is read or written.
namespace MenuPathDerivation {

// Throws GenerationError when the descriptor's "restTableName" is not a text.
[[nodiscard]] std::shared_ptr<MenuPath> createNewMenuPath(const Value &descriptor, int sequence,
                                                          const std::optional<QString> &moduleShort,
                                                          const PathDerivationContext &context);

// The module code: the descriptor's own when given, else the table prefix's, else the first
// keyword found in the prefix, path name or description; absent when none matches.
[[nodiscard]] std::optional<QString> moduleNameOf(const std::optional<QString> &moduleName, const QString &firstSegment,
                                                  const QString &pathName, const QString &description);

// The label and navigation group a table name gives (the group absent when the name does not
// decide it).
struct Label {
    QString label;
    std::optional<QString> navigationGroup;
};
[[nodiscard]] Label labelOf(const QString &tableName, const QString &pathName);

// The navigation group whose name meets one of the path name's words (the last meeting wins);
// "ADMIN" for a "Sys" path, else "DEFAULT". Groups without a name are skipped.
[[nodiscard]] QString navigationGroupOf(const QString &pathName, const QList<std::shared_ptr<NavigationGroup>> &groups);

// The icon names a generated path draws its icon from, in order.
[[nodiscard]] const QStringList &iconChoices();

} // namespace MenuPathDerivation
