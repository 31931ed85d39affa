#pragma once

#include "core/metadata/config_record_fields.h"

// A custom action of a form: an address to call, with its method and type.
class ActionHeader : public GenericEntity {
public:
    static constexpr const char *kClassName = "ActionHeader";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> actionName;
    std::optional<QString> actionCode;
    std::optional<QString> actionPath;   // address the action calls
    std::optional<QString> actionType;
    std::optional<QString> actionMethod;
    std::optional<QString> email;
    std::optional<QString> description;
    std::optional<QString> localVarName;
    std::optional<QString> icon;

    [[nodiscard]] static ActionHeader fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // The entry an open form adds to its link list for this action:
    // {"href", "name", "rel": "action", "actionType", "actionMethod"}.
    [[nodiscard]] Value toLink() const;
    static const std::vector<config_record::ConfigField<ActionHeader>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ActionHeader &, const ActionHeader &) = default;
};

// Assigns an action to a menu path.
class ActionAssignment : public GenericEntity {
public:
    static constexpr const char *kClassName = "ActionAssignment";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<qint64> actionHeaderId;
    std::optional<QString> menuPathCode;
    std::optional<qint64> menuPathId;
    std::optional<QString> description;
    std::optional<QString> icon;

    [[nodiscard]] static ActionAssignment fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // "ActionAssignment{id: ..., actionHeaderId: ..., ..., requiredColumnNames: [...]}"
    [[nodiscard]] QString toString() const;
    static constexpr const char *kTableName = "action_assignment";
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }
    static const std::vector<config_record::ConfigField<ActionAssignment>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const ActionAssignment &, const ActionAssignment &) = default;
};
