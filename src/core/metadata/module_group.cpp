#include "core/metadata/module_group.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(Module)
PONTUM_REGISTER_RECORD(ModuleGroup)
PONTUM_REGISTER_RECORD(ModuleGroupAssignment)

Module Module::fromMap(const Value &map) { return build<Module>(map); }

Value Module::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<Module>> &Module::fields()
{
    static const std::vector<ConfigField<Module>> list{
        intField("id", "id", &Module::id),
        textField("module_name", "moduleName", &Module::moduleName),
        textField("module_code", "moduleCode", &Module::moduleCode),
        textField("module_type", "moduleType", &Module::moduleType),
        textField("path", "path", &Module::path),
        textField("description", "description", &Module::description),
        textField("icon", "icon", &Module::icon),
    };
    return list;
}

const RecordMetadata &Module::metadata()
{
    static const RecordMetadata meta;
    return meta;
}

ModuleGroup ModuleGroup::fromMap(const Value &map) { return build<ModuleGroup>(map); }

Value ModuleGroup::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<ModuleGroup>> &ModuleGroup::fields()
{
    static const std::vector<ConfigField<ModuleGroup>> list{
        intField("id", "id", &ModuleGroup::id),
        textField("group_name", "groupName", &ModuleGroup::groupName),
        textField("group_code", "groupCode", &ModuleGroup::groupCode),
        textField("module_group_type", "moduleGroupType", &ModuleGroup::moduleGroupType),
        textField("type", "type", &ModuleGroup::type),
        textField("description", "description", &ModuleGroup::description),
        textField("icon", "icon", &ModuleGroup::icon),
    };
    return list;
}

const RecordMetadata &ModuleGroup::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .requiredColumnNames = QStringList{"id", "group_name", "group_code", "module_group_type", "type"},
    };
    return meta;
}

ModuleGroupAssignment ModuleGroupAssignment::fromMap(const Value &map) { return build<ModuleGroupAssignment>(map); }

Value ModuleGroupAssignment::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<ModuleGroupAssignment>> &ModuleGroupAssignment::fields()
{
    static const std::vector<ConfigField<ModuleGroupAssignment>> list{
        intField("id", "id", &ModuleGroupAssignment::id),
        intField("module_group_id", "moduleGroupId", &ModuleGroupAssignment::moduleGroupId),
        textField("module_code", "moduleCode", &ModuleGroupAssignment::moduleCode),
        textField("group_code", "groupCode", &ModuleGroupAssignment::groupCode),
    };
    return list;
}

const RecordMetadata &ModuleGroupAssignment::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .requiredColumnNames = QStringList{"id", "module_group_id", "module_code"},
    };
    return meta;
}

namespace ModuleGroupIntegrator {

std::optional<ModuleGroupType> getModuleGroupTypeFromString(const std::optional<QString> &text)
{
    return parseEnum<ModuleGroupType>(text);
}

QString getModuleGroupTypeAsString(ModuleGroupType type) { return toValue(type); }

} // namespace ModuleGroupIntegrator
