#pragma once

#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/lov/lov_picker_query.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppInstance;
class EntityDefinition;
class MenuFormField;

// The value look-up of a deferred-select field: the rows of another entity (a local table or a
// back end's list) that match the typed search values, 20 to a page, each labelled with the text the
// user sees. One object serves one search.
class SearchForField {
public:
    // One search box of the picker: the field it searches (a key may join two names with "|"), the
    // typed value, the condition word and the joining word ("OR" or other).
    struct SearchBox {
        QString key;
        QString value;
        QString condition;
        QString join;
    };

    static constexpr int pageSize = 20;

    SearchForField(std::shared_ptr<AppInstance> appInstance, std::shared_ptr<MenuFormField> menuFormField,
                   std::optional<EntityType> entityType, std::optional<QString> searchPath,
                   std::vector<SearchBox> searchBoxes, int pageIndex);

    // Finds the target menu path (once per object), builds the criteria, reads the page and labels
    // its rows. Failures of the back-end request or of reading its reply reach the caller; a
    // look-up without an instance answers the single row {"error": "Login to the instance"}.
    QCoro::Task<CompletedSearchData> completeSearch();

    // The criteria of the search boxes (in order; "|" removed from keys; condition "=" and joining
    // word "AND" unless given), then those of the path's text after its last "?q=" (pairs split at
    // "&", else ";"; a piece with other than one "=" adds nothing).
    [[nodiscard]] std::vector<SearchCriteria> criteria() const;
    // The input type of a field of the looked-up entity (its definition once found); absent when
    // the definition does not name the field.
    [[nodiscard]] std::optional<InputType> inputTypeOf(const QString &fieldName) const;

    // The address of one page of a back end's list, with the criteria rendered in the kind's dialect
    // (an OData service's contains form by its version when given) and its paging parameters.
    [[nodiscard]] static QString restAddress(std::optional<EntityType> kind, QString address,
                                             const std::vector<SearchCriteria> &criteria, int pageIndex,
                                             std::optional<int> odataVersion = std::nullopt);

    // The value and label of a row by a value spec and a label spec: a spec holding "|", ".", "-",
    // "_" or "&" names several keys joined by it (a value spec is never split at "_", so a snake-case
    // column stays one key). Absent when the value fails isNotNull.
    [[nodiscard]] static std::optional<std::pair<QString, QString>>
    getFieldValueMapFromDataAndSeparator(const Value &row, const QString &labelSpec, const std::optional<QString> &valueSpec);

    std::optional<QString> searchPath;
    std::optional<EntityType> entityType;
    int pageIndex = 0;
    std::shared_ptr<MenuFormField> menuFormField;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::vector<SearchBox> searchBoxes;
    std::vector<Value> resultItems;
    LovValueMap fieldValueMap;

private:
    void findTargetMenuPath();
    QCoro::Task<std::vector<Value>> externalRows(std::vector<SearchCriteria> criteria);
    [[nodiscard]] std::vector<Value> internalRows(const std::vector<SearchCriteria> &criteria) const;
    void labelRows();
};

// The picker's searches through the field look-up (installed with LovFieldSearches::set).
class SearchForFieldLookup : public LovFieldSearch {
public:
    QCoro::Task<CompletedSearchData> completeSearch(LovSearchRequest request) override;
};
