#pragma once

#include "core/metadata/menu_path.h"

#include <QString>
#include <QStringList>

#include <optional>

// The passes that enrich a generator's menu paths before they are stored: view-object rules,
// child paths between entities that share a key, and the child paths that always hang under
// named parents. They work on the paths in memory; only the defined children read stored rows
// (a template path or the stored fields of one).
namespace PathPasses {

// Editable views ("_ev") are opened to post, patch and delete and read-only views ("_v") closed,
// and both take their key field from the base table of the same name. Changes the paths in place.
void updateEntityViewObjects(const MenuPath::PathList &paths);

// Every input path in order, then for each field of a path that names another path's primary key
// in the same module (a leading "vv" dropped), one child of each under the other, filtered by
// that key. Keys that never link (nonLinkingKeyNames, any letter case; names holding "date",
// "orgid" or "acid") are left out.
//
// The local-schema generator links its own way (`LocalSchemaLinks`): the non-linking test holds
// only for paths of another kind than local (every key of a local path links); a key named "id"
// is indexed as the path's address and "_id" (po_header's id as po_header_id); a field is looked
// up by its database column name (the filter and the foreign-key mark still use its name); child
// codes join with "__", and with the local kind a child's address is the source address, "?q="
// and the filter instead of the filter in parentheses.
struct LocalSchemaLinks {
    bool localKind = false;  // the generator's kind is `local`
};
[[nodiscard]] MenuPath::PathList updateWithParentMenu(const MenuPath::PathList &paths,
                                                      std::optional<LocalSchemaLinks> localSchema = std::nullopt);

// The child paths of the fixed table of parents and children. Remembers the codes it made, so
// that one generator never makes a code twice.
class DefinedChildren {
public:
    explicit DefinedChildren(QString applicationCode) : m_applicationCode(std::move(applicationCode)) {}

    // Every input path in order, then the defined children in the order made. A child's template
    // is the last input path of its address, else the application's first stored path of it;
    // a child without template is skipped.
    [[nodiscard]] MenuPath::PathList addDefinedParentMenu(const MenuPath::PathList &paths);

private:
    QString m_applicationCode;
    QStringList m_codes;
};

// The texts a defined child entry stands for (a journal pair gives two).
[[nodiscard]] QStringList childTexts(const QString &parent);

} // namespace PathPasses
