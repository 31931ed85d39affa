#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ListOfValue;
class MenuPath;

// The local-table reads of the select-list preload. Reads that fail are logged and answer what
// was read so far.
namespace LovGateway {

// Every list_of_value row in table order.
[[nodiscard]] QList<std::shared_ptr<ListOfValue>> allListOfValues();
// The list_of_value rows of one back-end kind: type equal to the kind name, bare or written with
// its "EntityType." prefix. (A containment match would hand one kind's lists to another:
// "msDynamics" is contained in "msDynamicsBusiness".)
[[nodiscard]] QList<std::shared_ptr<ListOfValue>> listOfValuesOfKind(const QString &kindName);
// The menu_path rows with that path code and the kind of a list_of_value row (either stored form).
[[nodiscard]] QList<std::shared_ptr<MenuPath>> menuPathsOfCode(const QString &pathCode,
                                                              const std::optional<QString> &kindText);

} // namespace LovGateway
