#pragma once

#include "core/db/db_repository.h"
#include "core/metadata/app_default.h"
#include "core/metadata/dashboard_tab.h"
#include "core/metadata/message_box.h"
#include "core/metadata/module_group.h"
#include "core/metadata/navigation_group.h"
#include "core/metadata/rest_type.h"
#include "core/metadata/saved_search_result.h"
#include "core/metadata/tab_header.h"
#include "core/metadata/user_favourite.h"
#include "core/metadata/zandoro_application.h"

#include <typeinfo>

// The table repository of a configuration record: the generic repository bound to the record's
// class and table. Two repositories are equal when they are of the same class on the same table;
// all hash alike.
template <typename R>
class ConfigRecordRepository : public DbRepository {
public:
    ConfigRecordRepository() : DbRepository(TableBinding::forClass(QString::fromLatin1(R::kClassName)))
    {
        initEntity(QString::fromLatin1(R::kClassName));
    }

    // The stored records of the table in row order (empty when the table cannot be read).
    [[nodiscard]] std::vector<R> all() { return recordsAs<R>(findAllRecordsAsObjects()); }

    [[nodiscard]] static int hashCode() { return 0; }

    [[nodiscard]] bool equals(const DataRepository &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && tableName() == other.tableName());
    }
};

using ModuleRepository = ConfigRecordRepository<Module>;
using ModuleGroupRepository = ConfigRecordRepository<ModuleGroup>;
using ModuleGroupAssignmentRepository = ConfigRecordRepository<ModuleGroupAssignment>;
using TabHeaderRepository = ConfigRecordRepository<TabHeader>;
using TabLineRepository = ConfigRecordRepository<TabLine>;
using UserDashboardRepository = ConfigRecordRepository<UserDashboard>;
using DashboardTabRepository = ConfigRecordRepository<DashboardTab>;
using SavedSearchResultRepository = ConfigRecordRepository<SavedSearchResult>;
using UserFavouriteRepository = ConfigRecordRepository<UserFavourite>;
using MessageBoxRepository = ConfigRecordRepository<MessageBox>;
using AppDefaultRepository = ConfigRecordRepository<AppDefault>;
using RestTypeRepository = ConfigRecordRepository<RestType>;
using ZandoroApplicationRepository = ConfigRecordRepository<ZandoroApplication>;

// Reads its rows by column keys only, with sequence 100 where a row gives no number.
class NavigationGroupRepository : public ConfigRecordRepository<NavigationGroup> {
public:
    [[nodiscard]] std::unique_ptr<GenericEntity> fromMap(const Value &row) const override
    {
        return std::make_unique<NavigationGroup>(navigationGroupFromRow(row));
    }
};

// Makes sure every configuration record class is known to the class-name registry. The classes
// register themselves when their code is linked; a program that reaches them only by name (a
// local-table form, a generic repository bound by class name) calls this once at start so the
// linker keeps them.
void registerConfigRecords();
