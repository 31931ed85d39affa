#pragma once

#include "core/foundation/ordered_map.h"
#include "core/foundation/value.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class EntityDefinition;
class FormHeader;
class ListOfValue;
class MenuPath;
class NavigationGroup;
class PrintTemplate;
class SearchResult;

// What the run has read and keeps to read again: documents and the forms open on them,
// definitions, menu paths, search results, select lists and other loaded lists. The records are
// held through shared_ptr, so this header needs none of their definitions. Used on the UI thread
// only.
struct CacheState {
    OrderedMap<QString, std::shared_ptr<FormHeader>> formHeaderMap;
    OrderedMap<QString, std::shared_ptr<FormHeader>> allActiveOpenForms;
    std::map<std::optional<qint64>, std::shared_ptr<EntityDefinition>> cachedEntityDefinition;
    std::map<std::optional<QString>, std::shared_ptr<MenuPath>> cachedMenuPaths;
    QMap<QString, std::shared_ptr<SearchResult>> searchResultMap;
    QMap<QString, Value> genericDataCacheWithUrl;
    // Module key -> navigation group code -> menu paths, groups in the order they were first met.
    QMap<QString, OrderedMap<QString, QList<std::shared_ptr<MenuPath>>>> groupedMenusForModules;
    QList<std::shared_ptr<NavigationGroup>> allNavGroups;
    std::optional<QList<std::shared_ptr<PrintTemplate>>> printTemplatesCache;
    QList<std::shared_ptr<ListOfValue>> lovList;
    QStringList lovFieldNames;
    QMap<QString, Value> lovMapValues;
    QStringList inventoryTransactionTypes;
    std::optional<QStringList> ebsInventoryTransactionTypes;

    // The caches of the run, made on first use.
    [[nodiscard]] static CacheState &instance();
    // Everything empty, as in a new process (tests).
    static void reset();

    // Empties the document and data caches (at the start of every instance login): documents,
    // open forms and their data, definitions, search results and data read by address.
    static void clearAllCaches();
    // Rows of a local table were saved, deleted or imported: drops what was read from it (the
    // print templates), so the next use reads the table again.
    static void tableChanged(const QString &tableName);
};
