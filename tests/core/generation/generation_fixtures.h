/*
 * Builds menu paths in memory, without a database, as input for tests of the generation passes.
 * path() turns a list of FieldSpec values into a complete entity definition by calling field() for
 * each, and codes() reduces a list of paths to their codes so that a result can be compared in one
 * line.
 */
#pragma once

#include "core/metadata/menu_path.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

// Small in-memory paths for the generation passes: a path of a table with fields, keys marked.
namespace generation_fixtures {

// The default lets a plain field be written as {"name"} and a key as {"name", true}.
struct FieldSpec {
    const char *name;
    bool key = false;
};

inline std::shared_ptr<MenuFormField> field(const FieldSpec &spec)
{
    auto f = std::make_shared<MenuFormField>(QString::fromLatin1(spec.name));
    f->isPrimaryKey = spec.key;
    f->isForeignKey = false;
    // The column gets the same text as the field name; no conversion between snake and camel case
    // takes place.
    f->dbColumnName = QString::fromLatin1(spec.name);
    return f;
}

// A top-level path named `url` (its own parent), of table `table` and module `module`.
inline std::shared_ptr<MenuPath> path(const QString &url, const QString &table, std::initializer_list<FieldSpec> fields,
                                      const QString &module = QStringLiteral("INV"))
{
    auto p = std::make_shared<MenuPath>();
    p->pathUrl = url;
    p->pathCode = url;
    p->parentPathUrl = url;
    p->parentPathCode = url;
    p->restTableName = table;
    p->moduleName = module;
    p->moduleApi = QStringLiteral("APP");
    p->applicationCode = QStringLiteral("APP");
    p->type = EntityType::oracleCloudSimilar;
    p->allowGet = 1;
    p->allowPost = 1;
    p->allowPatch = 1;
    p->allowDelete = 1;
    p->sequence = 20;
    p->entityDefinition = std::make_shared<EntityDefinition>();
    p->entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>();
    // Fields are appended in the order written, so tests may rely on their positions.
    for (const FieldSpec &spec : fields)
        p->entityDefinition->formFields->append(field(spec));
    return p;
}

inline QStringList codes(const MenuPath::PathList &paths)
{
    QStringList out;
    // A path without a code adds an empty string, so the result keeps one entry per path and
    // positions still correspond.
    for (const auto &p : paths)
        out << p->pathCode.value_or(QString());
    return out;
}

} // namespace generation_fixtures
