#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/metadata/tab_data.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MenuFormField;

// The metadata of one business entity, REST or local: where its records live, which operations
// it allows, its back-end kind, form fields, element lists, links and lists of values, and its
// place under a parent form. Stored as JSON text in menu_path.entity_definition.
//
// Ownership: the lists and maps sit behind shared pointers because copies made by withCopy share
// them with the original (a name appended to one is seen by both), and equality compares them by
// identity. A null pointer is an absent list.
class EntityDefinition : public TabData {
public:
    using FieldList = QList<std::shared_ptr<MenuFormField>>; // entries may be null
    using OptionalTexts = QList<std::optional<QString>>;

    // Named arguments of noParams; every one absent unless given.
    struct Params {
        std::optional<QString> alternateHost, applicationCode, baseTableName;
        std::optional<FormDisplayType> defaultDisplay;
        std::optional<int> elementCount;
        std::shared_ptr<OptionalTexts> elementNames;
        std::optional<int> enableSingleFormSubmission;
        std::optional<EntityHierarchyType> entityHierarchyType;
        std::optional<QString> entityInstanceCode, entityModule, entityName, entityParentPathCode, entityPath,
            entityPathCode;
        std::optional<EntityType> entityType;
        std::shared_ptr<FieldList> formFields;
        std::optional<QString> menuPathCode, parentEntityPath, pathPreFix, pathType, pathUrlAsChild,
            postPathCodeInDb, postUrl, restTableName, resultDisplay;
        std::optional<int> usePathFromDataToPost;
    };

    EntityDefinition() = default;
    // Path, module and kind; every other field absent, the element lists included.
    EntityDefinition(std::optional<QString> entityPath, std::optional<QString> entityModule,
                     std::optional<EntityType> entityType,
                     std::optional<EntityHierarchyType> entityHierarchyType = {},
                     std::optional<QString> entityName = {}, std::shared_ptr<FieldList> formFields = {});

    [[nodiscard]] static EntityDefinition noParams(const Params &params);
    // Reads the inner object of the stored JSON (the value under "entity").
    [[nodiscard]] static EntityDefinition fromMap(const Value &map);
    // Reads the stored JSON text; never throws: a text that does not decode keeps the defaults.
    [[nodiscard]] static EntityDefinition fromString(const std::optional<QString> &text);
    // Takes every field of other except entityName, postUrlList and postPathCode; shares its
    // lists and maps, and copies its form fields one by one.
    [[nodiscard]] static EntityDefinition withCopy(const EntityDefinition &other);
    // The same copy with a list of its own that holds other's field records themselves, for a
    // reader that makes its own copies of the fields it edits.
    [[nodiscard]] static EntityDefinition withSharedFields(const EntityDefinition &other);

    // Back-end kind from its stored text (short or full form, trimmed). "scan" and "modulePath"
    // are menu-entry kinds, never entity kinds: they give absent, as does anything unknown.
    [[nodiscard]] static std::optional<EntityType> getEntityTypeFromString(const std::optional<QString> &text);
    [[nodiscard]] static std::optional<QString> getEntityTypeAsString(std::optional<EntityType> type);
    // Exact, untrimmed comparison with the short and full forms.
    [[nodiscard]] static std::optional<EntityHierarchyType> getEntityHierarchyType(const std::optional<QString> &text);

    [[nodiscard]] Value toMapForDb() const;
    // {"entity": toMapForDb()} as JSON text.
    [[nodiscard]] QString entityForDb() const;
    // toMapForDb with "formFields" replaced by the text the JavaScript hooks read:
    // {"fieldData": [<field>,...] }.
    [[nodiscard]] Value toMapForJs() const;
    void setElementNamesFromFormFields();
    // The table part of the entity path: after the last "__", before the first "?".
    [[nodiscard]] QString getTableName() const;
    // Post addresses keyed by path code, transaction type or address. The first call captures
    // postUrl into postUrlList; later calls use the captured addresses. The transaction-type
    // lists are those of the signed-in session.
    [[nodiscard]] Value getPostUrlMap(const QStringList &inventoryTransactionTypes,
                                      const std::optional<QStringList> &ebsInventoryTransactionTypes);
    // The same with the transaction types of the process-wide state.
    [[nodiscard]] Value getPostUrlMap();

    [[nodiscard]] QString toString() const;
    [[nodiscard]] size_t hashCode() const;
    friend bool operator==(const EntityDefinition &a, const EntityDefinition &b);

    std::optional<QString> entityPath;
    std::optional<QString> menuPathCode;
    std::optional<QString> initialEntityPath;
    std::optional<QString> pathUrlAsChild;
    std::optional<QString> alternateHost;
    std::optional<QString> pathPreFix;
    std::optional<QString> applicationCode;
    std::optional<QString> parentEntityPath;
    std::optional<QString> postUrl;
    std::optional<QString> postUrlList;
    std::optional<QString> postPathCodeInDb;
    std::optional<QString> postPathCode;
    std::optional<QString> resultDisplay;
    std::optional<QString> pathType;
    std::optional<QString> entityModule;
    std::optional<EntityType> entityType;
    std::optional<int> usePathFromDataToPost;
    std::optional<int> enableSingleFormSubmission;
    bool singleFormSubmissionEnabled = false;
    std::optional<int> elementCount;
    std::optional<int> allowGet;
    std::optional<int> allowPost;
    std::optional<int> allowPatch;
    std::optional<int> allowDelete;
    std::optional<QString> restTableName;
    std::optional<QString> baseTableName;
    std::optional<QString> entityName;
    std::shared_ptr<FieldList> formFields;
    std::shared_ptr<FieldList> keyFields; // filled by the record-key helpers
    std::shared_ptr<OptionalTexts> elementNames;
    std::shared_ptr<QStringList> boolElements;
    std::shared_ptr<QStringList> selectElements;
    std::shared_ptr<OptionalTexts> elementValues;
    std::shared_ptr<Value> links;     // JSON array
    std::shared_ptr<Value> lovValues; // JSON object
    std::optional<EntityHierarchyType> entityHierarchyType;
    std::optional<QString> errorMessage;
    std::optional<QString> entityPathCode;
    std::optional<QString> entityParentPathCode;
    std::optional<QString> entityInstanceCode;
    Value selectedAction; // null when none
    std::optional<FormDisplayType> defaultDisplay;
    QString tabName = QStringLiteral("Entity");

private:
    void readEntry(const std::string &key, const Value &v);
    [[nodiscard]] static EntityDefinition readerDefaults();
};
