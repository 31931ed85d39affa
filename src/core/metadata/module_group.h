#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/config_record_fields.h"

// How the dashboards group menus: a back-end kind has module groups of one kind each ("FIN",
// "SCM", ...), modules are put into groups by assignments, and the module-group dashboard shows
// one tab per group with its modules as tiles.

// One module, shown as a tile that opens the module's menus.
class Module : public GenericEntity {
public:
    static constexpr const char *kClassName = "Module";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> moduleName;
    std::optional<QString> moduleCode;
    std::optional<QString> moduleType; // the module-group kind text the module belongs to
    std::optional<QString> path;
    std::optional<QString> description;
    std::optional<QString> icon;

    [[nodiscard]] static Module fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<Module>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const Module &, const Module &) = default;
};

// A group of modules of one kind for one back-end kind.
class ModuleGroup : public GenericEntity {
public:
    static constexpr const char *kClassName = "ModuleGroup";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> groupName;
    std::optional<QString> groupCode;       // tab lines name a group by this code
    std::optional<QString> moduleGroupType; // title of the group's tab; see ModuleGroupIntegrator
    std::optional<QString> type;            // the EntityType value name whose dashboards show it
    std::optional<QString> description;
    std::optional<QString> icon;

    [[nodiscard]] static ModuleGroup fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<ModuleGroup>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ModuleGroup &, const ModuleGroup &) = default;
};

// Puts one module (by code) into one module group (by id; the code is kept beside it).
class ModuleGroupAssignment : public GenericEntity {
public:
    static constexpr const char *kClassName = "ModuleGroupAssignment";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<qint64> moduleGroupId;
    std::optional<QString> moduleCode;
    std::optional<QString> groupCode;

    [[nodiscard]] static ModuleGroupAssignment fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<ModuleGroupAssignment>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ModuleGroupAssignment &, const ModuleGroupAssignment &) = default;
};

// The stored module-group kind text and its value. The dashboards put the bare name into their
// conditions on module_type and module_group_type.
namespace ModuleGroupIntegrator {
// Exact comparison of the bare ("FIN") or qualified ("ModuleGroupType.FIN") text; absent otherwise.
[[nodiscard]] std::optional<ModuleGroupType> getModuleGroupTypeFromString(const std::optional<QString> &text);
[[nodiscard]] QString getModuleGroupTypeAsString(ModuleGroupType type);
} // namespace ModuleGroupIntegrator
