#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class MenuPath;

// Opening the search screen of a menu path. A path that finds no menu path, or a menu path that
// carries no entity definition (the search screen needs one), opens nothing and answers false.
namespace GlobalStates {

// The given menu path when it carries a definition, else the first stored menu path of that code;
// its form fields are read in sequence order into its definition. No instance.
bool navigateToSearchScreen(QObject *context, const QString &pathCode,
                            std::shared_ptr<MenuPath> menuPath = nullptr);
// The stored menu path of that id with its definition as stored, and the last loaded instance of
// its application.
bool navigateToSearchScreenFromPathId(QObject *context, qint64 id);

} // namespace GlobalStates
