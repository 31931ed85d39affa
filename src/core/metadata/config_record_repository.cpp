#include "core/metadata/config_record_repository.h"
#include "core/metadata/definition_object_maps.h"

#include "core/db/record_registry.h"
#include "core/metadata/action_header.h"
#include "core/metadata/list_of_value.h"

void registerConfigRecords()
{
    RecordRegistry::ensure<Module>();
    RecordRegistry::ensure<ModuleGroup>();
    RecordRegistry::ensure<ModuleGroupAssignment>();
    RecordRegistry::ensure<NavigationGroup>();
    RecordRegistry::ensure<TabHeader>();
    RecordRegistry::ensure<TabLine>();
    RecordRegistry::ensure<DashboardTab>();
    RecordRegistry::ensure<UserDashboard>();
    RecordRegistry::ensure<SavedSearchResult>();
    RecordRegistry::ensure<UserFavourite>();
    RecordRegistry::ensure<MessageBox>();
    RecordRegistry::ensure<AppDefault>();
    RecordRegistry::ensure<RestType>();
    RecordRegistry::ensure<ListOfValue>();
    RecordRegistry::ensure<ActionHeader>();
    RecordRegistry::ensure<ActionAssignment>();
    RecordRegistry::ensure<ZandoroApplication>();
    registerDefinitionObjectMaps();
}
