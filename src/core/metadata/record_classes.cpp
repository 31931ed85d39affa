#include "core/metadata/record_classes.h"

#include "core/db/record_registry.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/config_record_repository.h"
#include "core/metadata/form_field_view.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

void registerRecordClasses()
{
    AppInstanceSecrets::installRowProtector();
    RecordRegistry::ensure<AppInstance>();
    RecordRegistry::ensure<MenuPath>();
    RecordRegistry::ensure<MenuFormField>();
    RecordRegistry::ensure<MenuFormFieldV>();
    registerConfigRecords();
}
