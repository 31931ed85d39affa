#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/config_record_fields.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One menu entry and, at the same time, one entity endpoint: where the entity lives, where it
// sits in the menus, which operations it allows, the scripts run around each operation, and its
// entity definition. A row of menu_path.
//
// The entity definition is shared (withCopy hands the same object to the copy), as is the list
// of child menus computed by the form loaders.
class MenuPath : public GenericEntity {
public:
    static constexpr const char *kClassName = "MenuPath";

    using FieldList = QList<std::shared_ptr<MenuFormField>>;
    using PathList = QList<std::shared_ptr<MenuPath>>;

    MenuPath() = default;

    // From a row or a camelCase map. The entity definition is derived from the columns; the
    // stored definition text is not read (MenuPathRepository::fromMap reads it). Throws
    // RecordTypeError when a text column holds another kind of value.
    [[nodiscard]] static MenuPath fromMap(const Value &map);

    // Every stored field except the id; the entity definition and child menus are shared, form
    // fields start empty.
    [[nodiscard]] static MenuPath withCopy(const MenuPath &other);

    // The row without entity_definition. Columns the record does not hold (the cascade flags)
    // are left out so that an update keeps them, and so is the kind of a scan or module entry
    // when the record could not represent it.
    [[nodiscard]] Value toMapFromEntity() const override;
    // The stored form of the kind: the value's name, the kept menu-entry kind, or the text
    // "null" for a path without one. Every writer and every look-up of menu_path uses it.
    [[nodiscard]] QString typeText() const;
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QStringLiteral("menu_path"); }

    [[nodiscard]] static const QStringList &entityColumnNames();
    static const std::vector<config_record::ConfigField<MenuPath>> &fields();
    [[nodiscard]] static QStringList requiredColumnNames()
    {
        return {QStringLiteral("path_url"), QStringLiteral("module_name"), QStringLiteral("module_api")};
    }

    std::optional<qint64> id;
    std::optional<QString> pathUrl;
    std::optional<EntityType> type;
    std::optional<QString> applicationCode;
    std::optional<QString> pathCode;
    std::optional<QString> moduleName;
    std::optional<QString> moduleApi;
    std::optional<QString> parentPathUrl;
    std::optional<QString> parentPathCode;
    std::optional<QString> postPathCode;
    std::optional<QString> label;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<QString> instanceName;
    std::optional<QString> postUrl;
    std::optional<QString> defaultTrnx;
    std::optional<QString> resultDisplay;
    std::optional<QString> pathType;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::optional<QString> navigationGroup;
    std::optional<qint64> allowGet;
    std::optional<qint64> allowPost;
    std::optional<qint64> allowPatch;
    std::optional<qint64> allowDelete;
    std::optional<qint64> usePathFromDataToPost;
    std::optional<qint64> enableSingleFormSubmission;
    std::optional<int> sequence;
    std::optional<QString> pathUrlAsChild;
    std::optional<QString> alternateHost;
    std::optional<QString> pathPreFix;
    std::optional<QString> beforeGet;
    std::optional<QString> afterGet;
    std::optional<QString> beforePatch;
    std::optional<QString> afterPatch;
    std::optional<QString> beforePost;
    std::optional<QString> afterPost;
    std::optional<QString> beforeDelete;
    std::optional<QString> afterDelete;
    std::optional<QString> restTableName;
    std::optional<Value> postPathCodes; // JSON object
    std::optional<qint64> singleEntityForPost;
    std::optional<qint64> asChildShowInMain;
    std::optional<QString> printTemplateCode;
    std::optional<QString> baseTableName;
    std::optional<FormDisplayType> defaultDisplay;
    std::optional<QString> dataSourcePathCode;
    std::optional<QString> dataSourceInstanceCode;
    std::optional<QString> dataSourcePathUrl;

    // Run-time members, never stored.
    FieldList formFields;
    std::shared_ptr<PathList> childMenus;
    std::shared_ptr<PathList> allMenus;

    // The stored kind text when it names a menu-entry kind (scan, modulePath) that `type` does not
    // hold; written back unchanged so an update keeps it.
    std::optional<QString> storedMenuKind;
};
