#pragma once

#include "core/foundation/value.h"
#include "core/metadata/user_favourite.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class MenuPath;

// The user's favourites: all of them, or those of one module and application.
namespace UserFavouriteIntegrator {
// Every favourite when the module or the application is not given. Absent after a failed read.
[[nodiscard]] std::optional<std::vector<UserFavourite>> getAllListWidgets(const std::optional<QString> &moduleCode,
                                                                          const std::optional<QString> &applicationCode);
} // namespace UserFavouriteIntegrator

// One row per application default and configured instance of its application; a tap opens that
// one default in the app_default form, where only the value may change when the default names the
// menu path its choices come from.
namespace AppDefaultIntegrator {

struct [[gnu::abi_tag("cxx11")]] AppDefaultRow {
    QString caption; // the application code, " : " and the field name
    QString icon;
    std::shared_ptr<EntityDefinition> definition; // a copy of its own per row
    std::shared_ptr<MenuPath> menuPath;
    Value row;
};

QCoro::Task<std::vector<AppDefaultRow>> getAllNavigation();
// Opens the row's form (update mode, the given row kept as it is).
void open(const AppDefaultRow &row, QObject *context);

} // namespace AppDefaultIntegrator
