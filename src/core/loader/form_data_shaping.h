#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The pure steps of loading a child tab's data: reading the shapes back ends answer, and tidying
// the answer into a form data map (header values, lines under "items", child links under "links").
class EntityDefinition;

namespace FormDataShaping {

// One "column=value" condition of a local link's "?q=" part.
struct LinkCondition {
    QString column;
    QString value;
    friend bool operator==(const LinkCondition &, const LinkCondition &) = default;
};

// A local link taken apart: "table" or "table?q=col=value;col2=value2".
struct LocalLink {
    QString table;
    QList<LinkCondition> conditions;
    friend bool operator==(const LocalLink &, const LocalLink &) = default;
};

// Throws std::invalid_argument for a condition without "=". The value is the text after the
// condition's first "=", with its "%XX" escapes undone (values filled into a link are escaped).
[[nodiscard]] LocalLink parseLocalLink(const QString &link);

// The one line of a local child that has no row yet: for each element name, the value of the
// link condition naming it (the text between the condition's first and second "=", unescaped),
// else null.
// Throws std::invalid_argument for a condition without "=".
[[nodiscard]] Value blankLocalLine(const QString &link, const QStringList &elementNames);

// The record of an SAP reply: "d"."results" when it is an object; a "results" list as
// {"items": list}; "d" itself otherwise. A V4 service's reply: its "value" rows as
// {"items": rows}, an entity (with "@odata.context" or "@odata.etag") as it is. Throws
// std::invalid_argument for anything else.
[[nodiscard]] Value sapRecord(const Value &reply);

// Field name -> input type of a definition's form fields: what an OData V2 value is read as.
[[nodiscard]] QMap<QString, InputType> fieldTypesOf(const EntityDefinition *definition);

// A decoded object as it is; any other decoded value as {"items": value}.
[[nodiscard]] Value objectOrItems(Value decoded);

// The address of a child's data from its own entity path: unchanged for Salesforce and local
// children, otherwise with "?"/"&", the kind's row-limit parameter and "=1000".
[[nodiscard]] QString childPathWithLimit(const QString &entityPath, std::optional<EntityType> childType);
// The same for a child's address a road made (a tab's link the rule took), as the tab holds it.
[[nodiscard]] CheckedAddress childAddressWithLimit(const net::RequestAddress &address, std::optional<EntityType> childType);

// Line order: each map line gets the form-field names it holds first, in form-field order, then
// its other keys in their own order; lines that are not maps are dropped. "items" is replaced
// only when it was a non-empty list and something is left.
void orderLineKeys(Value &data, const QStringList &formFieldNames);

// Sets the not-copied fields to null in "items" (a map, or every map of a list); header values
// keep theirs.
void clearNotCopiedFields(Value &data, const QStringList &notCopiedNames);

// The keys of the first line, when "items" is a non-empty list starting with a map; else empty.
[[nodiscard]] QStringList elementNamesFromItems(const Value &data);

// The "href" of the last "self" link of the single line's "links", when "items" is a list of
// exactly one map whose "links" is a non-empty list.
[[nodiscard]] std::optional<QString> selfLinkOfSingleLine(const Value &data);

// A child link of a new document.
[[nodiscard]] Value childLink(const QString &pathUrl, const QString &pathCode);

} // namespace FormDataShaping
