#pragma once

#include "core/db/search_criteria.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/shell/dialog_service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppInstance;
class EntityDefinition;
class MenuFormField;
class MenuPath;
struct RestResponse;

// The page queries of the list-of-values picker: 20 rows a page at the offset 20 x the page
// index, in the local database or on a back end, and the display text of each row.
namespace LovPickerQuery {

inline constexpr int pageSize = 20;

// The picker's conditions, one per filled search box.
using Conditions = std::vector<SearchCriteria>;

// The conditions of the search boxes, in the order of `names`: a box without text adds none; a
// box's condition key defaults to "="; a "|" in a name (a label spec) is dropped.
[[nodiscard]] Conditions conditionsFromBoxes(const QStringList &names, const QHash<QString, QString> &values,
                                             const QHash<QString, QString> &conditions);

// The list address of page `pageIndex` (20 rows from row 20 x the index), paged as a search pages
// its kind (SearchPaging::listPageAddress). Answers the whole address. A Salesforce address that
// carries its query ("q=") gets " LIMIT 20 OFFSET <n>" inside that query, written by the search's
// own Salesforce query writer (SearchDialects::soqlQuery).
[[nodiscard]] QString withPaging(std::optional<EntityType> kind, QString address, int pageIndex);

// The address with the conditions in the query dialect of the kind, as a search writes them
// (SearchDialects): "?sysparm_query=..." (ServiceNow), "?$filter=..." (SAP and Dynamics; the
// contains form by `odataVersion` when given), ";..." after Oracle Cloud's own "?q=", else "?q=..."
// or "&..." ("&" in place of "?" after an address that has a query). A Salesforce query ("q=")
// gets them inside it through the Salesforce query writer, which encodes the query once, as a
// whole; a QuickBooks query gets "+WHERE..." or "+AND...". A comparison writes a number or a flag
// bare where the condition's valueKind says the field holds one (typeConditions). The address
// unchanged without conditions. A value the dialect cannot escape throws net::UnsafeQueryValue
// naming the field, as does a condition for a Salesforce address that carries no query to hold it.
[[nodiscard]] QString withConditions(std::optional<EntityType> kind, const QString &address,
                                     const std::vector<SearchCriteria> &conditions,
                                     std::optional<int> odataVersion = std::nullopt);

// Gives each condition whose kind of value is unknown the kind its field's input type says, by the
// definition's fields (a number field's value is then written bare).
void typeConditions(Conditions &conditions, const EntityDefinition *definition);

// The value and display text of a row for a label spec and a value spec: a spec holding one of
// "|", ".", "-", "_", "&" names several keys whose values are joined by it. Absent when the value
// is absent.
[[nodiscard]] std::optional<std::pair<QString, QString>> fieldValueAndText(const Value &row, const QString &labelSpec,
                                                                           const QString &valueSpec);

// Each row's display text, in row order: by the field's value and label specs; else "Meaning" for
// a row carrying "LookupCode"; else the row's value under the field's label spec or name. Rows
// without a display text are left out.
[[nodiscard]] LovValueMap displayTexts(const std::vector<Value> &rows, const MenuFormField *field);

// One page of a local table whose columns equal the conditions' values. A table or column the
// database does not list is refused with an empty page; names are quoted, values bound.
[[nodiscard]] std::vector<Value> localPage(const QString &table, const std::vector<SearchCriteria> &conditions,
                                           int pageIndex);

// One page of a back end's list. Without an instance, the single row {"error": "Login to the
// instance"}; for a refused value, the single row {"error": why}, and nothing is sent. The rows as
// pageRowsOfReply reads them (a reply that is not the list asked for throws HttpError saying why);
// no answer a std::runtime_error.
QCoro::Task<std::vector<Value>> externalPage(std::shared_ptr<AppInstance> instance, std::optional<EntityType> kind,
                                             QString address, std::vector<SearchCriteria> conditions, int pageIndex);

// The rows of a back end's reply to a page query of the picker, at most pageSize of them (a server
// that ignores the page asked for does not fill the picker). A refused read, a web page, an empty
// reply, one that is not JSON, or JSON that holds no row list where the kind keeps it (a status
// message, a single record) throws HttpError saying why.
[[nodiscard]] std::vector<Value> pageRowsOfReply(const RestResponse &reply, std::optional<EntityType> kind,
                                                 const QString &host);

// The source's menu path found by the field's select path code (and the kind, when known), with
// its form fields in sequence order; absent when none is stored.
struct LovSource {
    std::shared_ptr<MenuPath> menuPath;
    QList<std::pair<QString, QString>> fieldLabels; // name -> label
};
[[nodiscard]] std::optional<LovSource> findSource(const MenuFormField *field, std::optional<EntityType> kind);

} // namespace LovPickerQuery

// What a search of the picker asks for and answers.
struct LovSearchRequest {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<MenuFormField> field;
    std::optional<EntityType> kind;
    QString lovPath;
    std::shared_ptr<MenuPath> lovMenuPath; // the source found by findSource, if any
    std::vector<SearchCriteria> conditions;
    int pageIndex = 0;
};

struct CompletedSearchData {
    std::shared_ptr<EntityDefinition> entityDefinition;
    LovValueMap values;
    std::vector<Value> rows;
};

// Runs the picker's searches and page changes. The search engine installs the field look-up;
// until it does, the picker's own page query serves.
class LovFieldSearch {
public:
    virtual ~LovFieldSearch() = default;
    virtual QCoro::Task<CompletedSearchData> completeSearch(LovSearchRequest request) = 0;
};

class LovPageSearch : public LovFieldSearch {
public:
    QCoro::Task<CompletedSearchData> completeSearch(LovSearchRequest request) override;
};

namespace LovFieldSearches {
// Not owned; null restores the picker's own page query.
LovFieldSearch *set(LovFieldSearch *search);
[[nodiscard]] LovFieldSearch &get();
} // namespace LovFieldSearches
