/*
 * Works on shared menu path objects in memory, setting flags on them or building child paths from
 * copies of them. updateEntityViewObjects changes the paths it is given, while
 * updateWithParentMenu and addDefinedParentMenu return the input list with new children appended.
 * Key flags drive the linking: updateWithParentMenu indexes primary-key names and then looks up
 * each field in that index, so a key that updateEntityViewObjects gives to a view counts only if
 * that pass ran before. Definitions and fields are held by shared pointers, so a change to a field
 * shows in every path that shares it.
 */
#include "core/generation/path_passes.h"

#include "core/db/db_connection.h"
#include "core/foundation/string_extension.h"
#include "core/generation/generation_tables.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QHash>
#include <QSet>

#include <unordered_map>

namespace {

using FieldPtr = std::shared_ptr<MenuFormField>;

// Lets callers loop without testing for a missing definition or list. The reference points into
// the path's definition, so it must not be kept after that definition is replaced.
const EntityDefinition::FieldList &fieldsOf(const MenuPath &path)
{
    static const EntityDefinition::FieldList none;
    if (!path.entityDefinition || !path.entityDefinition->formFields)
        return none;
    return *path.entityDefinition->formFields;
}

// A null pointer and an unset flag both count as no key.
bool isKey(const FieldPtr &field) { return field && field->isPrimaryKey.value_or(false); }

// The name of the path's first primary-key field; empty when it has none.
QString firstKeyName(const MenuPath &path)
{
    // The first key field decides alone: if its name is missing, the answer is empty and later key
    // fields are not tried.
    for (const FieldPtr &field : fieldsOf(path)) {
        if (isKey(field))
            return StringExtension::isNotNull(field->name.value_or(QString())) ? *field->name : QString();
    }
    return {};
}

// The last path of the list whose REST table name is exactly `table`.
std::shared_ptr<MenuPath> lastOfTable(const MenuPath::PathList &paths, const QString &table)
{
    // There is no early exit, so the last match wins. Letter case counts, and null entries are
    // passed over.
    std::shared_ptr<MenuPath> found;
    for (const auto &path : paths) {
        if (path && path->restTableName == table)
            found = path;
    }
    return found;
}

// Key settings a view's field takes from its base table.
bool giveKeySettings(const MenuPath &path, const QString &keyName)
{
    // Returns whether a field took the settings, which updateEntityViewObjects uses to decide if a
    // read-only view can be read at all. An empty name has to stop here, or it would match fields
    // with an empty name.
    if (keyName.isEmpty())
        return false;
    bool given = false;
    for (const FieldPtr &field : fieldsOf(path)) {
        if (!field || field->name != keyName)
            continue;
        // The key is identified for the view but not entered by the user: it is read-only, not
        // copied, not posted and not required. Key flags on the view's other fields are left
        // alone.
        field->isPrimaryKey = true;
        field->isNotCopied = true;
        field->isReadonly = true;
        field->isNotPosted = true;
        field->isRequired = false;
        given = true;
    }
    return given;
}

const QSet<QString> &nonLinkingLower()
{
    // Built once, in lower case, because linksEntities compares lowercased names.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const QString &name : generation_tables::nonLinkingKeyNames())
            out.insert(name.toLower());
        return out;
    }();
    return names;
}

// The word tests look anywhere in the name, not at whole words: "startDate" is refused, and so is
// "updatedBy", because "updatedby" contains "date".
bool linksEntities(const QString &keyName)
{
    const QString lower = keyName.toLower();
    return !nonLinkingLower().contains(lower) && !lower.contains(QLatin1String("date"))
        && !lower.contains(QLatin1String("orgid")) && !lower.contains(QLatin1String("acid"));
}

// The source gives the child its content, and the parent gives it its place. Only the copy is
// changed, so the source keeps its own code, address and parent.
std::shared_ptr<MenuPath> childOf(const MenuPath &source, const QString &code, const QString &url,
                                  const MenuPath &parent)
{
    auto child = std::make_shared<MenuPath>(MenuPath::withCopy(source));
    child->pathCode = code;
    child->pathUrl = url;
    child->parentPathCode = parent.pathCode;
    child->parentPathUrl = parent.pathUrl;
    child->sequence = 0;
    return child;
}

// A shared-key child is a reference when neither code names an editable view and one names a view.
void applyReferenceRule(MenuPath &child, const MenuPath &a, const MenuPath &b)
{
    // Letter case matters: "Ev" ends in a small v and so is not taken for a view's "V". Codes
    // "PeriodV" and "Ledger" make the child a reference; "PeriodV" and "LedgerEv" leave its type
    // as copied.
    const QString codeA = a.pathCode.value_or(QString());
    const QString codeB = b.pathCode.value_or(QString());
    if (!codeA.endsWith(QLatin1String("Ev")) && !codeB.endsWith(QLatin1String("Ev"))
        && (codeA.endsWith(QLatin1Char('V')) || codeB.endsWith(QLatin1Char('V'))))
        child.pathType = QStringLiteral("REFERENCE");
}

// The text is an address with its filter, and what stands before the filter is the entity:
// "LineV?q=a=1" gives "LineV" and "Line(id={{id}})" gives "Line". The question mark is tried
// first, so a parenthesis inside a query does not cut the text.
QString entityOfChildText(const QString &text)
{
    if (const qsizetype q = text.indexOf(QLatin1Char('?')); q >= 0)
        return text.left(q);
    if (const qsizetype p = text.indexOf(QLatin1Char('(')); p >= 0)
        return text.left(p);
    return text;
}

} // namespace

namespace PathPasses {

void updateEntityViewObjects(const MenuPath::PathList &paths)
{
    for (const auto &path : paths) {
        if (!path || !path->restTableName)
            continue;
        const QString table = *path->restTableName;
        const QString lower = table.toLower();
        // The suffix matches in any letter case, but the base name is compared exactly:
        // "gl_period_ev" looks for "gl_period" and "GL_PERIOD_EV" for "GL_PERIOD".
        if (lower.endsWith(QLatin1String("_ev"))) {
            path->allowPost = 1;
            path->allowPatch = 1;
            path->allowDelete = 1;
            // Without a base table in the list the view is still opened, but its fields stay as
            // they were.
            if (auto base = lastOfTable(paths, table.chopped(3)))
                giveKeySettings(*path, firstKeyName(*base));
        } else if (lower.endsWith(QLatin1String("_v"))) {
            path->allowPost = 0;
            path->allowPatch = 0;
            path->allowDelete = 0;
            const auto base = lastOfTable(paths, table.chopped(2));
            // A view whose base table is not in the list falls back on its own first key field. A
            // base that is in the list but has no key gives an empty name, and there is no
            // fallback then.
            const QString key = base ? firstKeyName(*base) : firstKeyName(*path);
            // With no field to act as key, the view is closed for reading too.
            if (!giveKeySettings(*path, key))
                path->allowGet = 0;
        }
    }
}

// Runs in two passes: the first indexes the key names of all paths, the second looks up each
// field. The index must be complete before the second pass, because a field may name the key of a
// path further down the list.
MenuPath::PathList updateWithParentMenu(const MenuPath::PathList &paths, std::optional<LocalSchemaLinks> localSchema)
{
    MenuPath::PathList result = paths;
    const QString joint = localSchema ? QStringLiteral("__") : QStringLiteral("_");
    // Key name -> the paths having it as primary key, one per address, in the order met.
    QHash<QString, MenuPath::PathList> index;
    for (const auto &path : paths) {
        if (!path)
            continue;
        const bool localPath = localSchema && path->type == EntityType::local;
        for (const FieldPtr &field : fieldsOf(*path)) {
            if (!isKey(field) || !field->name)
                continue;
            QString name = *field->name;
            // Many tables may call their key "id"; under the bare name they would all share one
            // entry and link to each other.
            if (localSchema && name.toLower() == QLatin1String("id"))
                name = path->pathUrl.value_or(QString()) + QStringLiteral("_id");
            if (!localPath && !linksEntities(name))
                continue;
            MenuPath::PathList &entry = index[name];
            // A path with several matching key fields, or a second path of the same address, must
            // not enter twice, since each entry yields its own pair of children.
            const bool known = std::any_of(entry.cbegin(), entry.cend(),
                                           [&](const auto &p) { return p->pathUrl == path->pathUrl; });
            if (!known)
                entry.append(path);
        }
    }
    // Goes over the input and not over `result`, so children made here get no children of their
    // own.
    for (const auto &c : paths) {
        if (!c)
            continue;
        const EntityDefinition::FieldList fields = fieldsOf(*c);
        for (const FieldPtr &f : fields) {
            if (!f || !f->name)
                continue;
            QString key = localSchema ? f->dbColumnName.value_or(QString()) : *f->name;
            if (key.isEmpty())
                continue;
            // Undoes the camel case as well: "vvHeaderId" becomes "HeaderId" and then "headerId".
            // The empty test guards key[0] when the name is just "vv".
            if (key.startsWith(QLatin1String("vv"))) {
                key = key.mid(2);
                if (!key.isEmpty())
                    key[0] = key[0].toLower();
            }
            const auto entry = index.constFind(key);
            if (entry == index.constEnd())
                continue;
            for (const auto &p : *entry) {
                // A path is not linked to itself, which would otherwise happen for its own key
                // field, nor to a path of another module.
                if (p->pathUrl == c->pathUrl || p->moduleName != c->moduleName)
                    continue;
                QStringList pieces;
                // The left side is the name of the referring field, the right side a placeholder
                // for the parent's key: field "headerId" and key "headerId" give
                // "headerId={{headerId}}".
                for (const FieldPtr &g : fieldsOf(*p)) {
                    if (isKey(g))
                        pieces << *f->name + QStringLiteral("={{") + g->name.value_or(QString()) + QStringLiteral("}}");
                }
                const QString filter = pieces.join(QLatin1Char(','));
                const auto addressOf = [&](const MenuPath &source) {
                    const QString url = source.pathUrl.value_or(QString());
                    if (localSchema && localSchema->localKind)
                        return url + QStringLiteral("?q=") + filter;
                    return url + QLatin1Char('(') + filter + QLatin1Char(')');
                };
                const QString codeC = c->pathCode.value_or(QString());
                const QString codeP = p->pathCode.value_or(QString());
                // Child A shows P under C, and child B shows C under P. With C "Line" and P
                // "Header" the codes are "Line_Header" and "Header_Line", and both addresses carry
                // the same filter.
                auto childA = childOf(*p, codeC + joint + codeP, addressOf(*p), *c);
                auto childB = childOf(*c, codeP + joint + codeC, addressOf(*c), *p);
                // The rule treats its two paths alike, so the same argument order serves both
                // children.
                applyReferenceRule(*childA, *p, *c);
                applyReferenceRule(*childB, *p, *c);
                // Child B shares C's definition: C's own referencing field becomes a foreign key.
                for (const FieldPtr &field : fieldsOf(*childB)) {
                    // A field that is C's own primary key is passed over and keeps its key role.
                    // Because the definition is shared, the mark shows on C itself too.
                    if (field && field->name == f->name && !isKey(field))
                        field->isForeignKey = true;
                }
                result.append(childA);
                result.append(childB);
            }
        }
    }
    return result;
}

// A plain entry is passed on as it stands; one with an empty text is a journal entry, built from
// its table and key.
QStringList childTexts(const QString &parent)
{
    QStringList texts;
    for (const auto &[name, children] : generation_tables::definedChildren()) {
        if (name != parent)
            continue;
        for (const generation_tables::DefinedChild &child : children) {
            if (!child.text.isEmpty()) {
                texts << child.text;
                continue;
            }
            // The two-argument arg() fills both places of %1 in one go: table "ap_invoice" and key
            // "id" give
            // "?q=p_src_entity_name=ap_invoice&p_src_entity_id_name=ap_invoice_id&p_src_entity_id={{id}}".
            const QString query = QStringLiteral("?q=p_src_entity_name=%1&p_src_entity_id_name=%1_id&p_src_entity_id={{%2}}")
                                      .arg(child.journalTable, child.journalKey);
            texts << QStringLiteral("GlJournalLineV") + query << QStringLiteral("GlDraftJournalLineEv") + query;
        }
    }
    return texts;
}

MenuPath::PathList DefinedChildren::addDefinedParentMenu(const MenuPath::PathList &paths)
{
    MenuPath::PathList result = paths;
    // insert replaces an earlier value, so the last path of an address stays.
    QHash<QString, std::shared_ptr<MenuPath>> lastByUrl;
    for (const auto &path : paths) {
        if (path && path->pathUrl)
            lastByUrl.insert(*path->pathUrl, path);
    }
    // The application's stored fields by menu path id, read once when a stored template needs them.
    std::optional<std::unordered_map<qint64, std::vector<FieldPtr>>> storedFields;
    auto fieldsOfStored = [&](qint64 pathId) -> const std::vector<FieldPtr> * {
        if (!storedFields) {
            // The map is created before the read, so after a failure the empty map stays and the
            // query is not tried again for the next template.
            storedFields.emplace();
            try {
                auto &byPath = *storedFields;
                MenuPathRepository::eachApplicationFieldRow(DbConnection::instance().database(), m_applicationCode,
                                                             [&byPath](const Value &row) {
                                                                 auto field = std::make_shared<MenuFormField>(MenuFormField::fromMap(row));
                                                                 if (field->menuPathId)
                                                                     byPath[*field->menuPathId].push_back(std::move(field));
                                                             });
            } catch (const std::exception &) {
                storedFields->clear(); // a failed read counts as no stored fields
            }
        }
        // The pointer stays good because the map is not changed after its one filling.
        const auto it = storedFields->find(pathId);
        return it == storedFields->end() ? nullptr : &it->second;
    };

    for (const auto &[parentUrl, unused] : generation_tables::definedChildren()) {
        Q_UNUSED(unused)
        const auto parentIt = lastByUrl.constFind(parentUrl);
        if (parentIt == lastByUrl.constEnd())
            continue;
        const MenuPath &parent = **parentIt;
        for (const QString &text : childTexts(parentUrl)) {
            const QString entity = entityOfChildText(text);
            // value() gives a null pointer for an unknown address, and the stored paths are asked
            // next.
            std::shared_ptr<MenuPath> tmpl = lastByUrl.value(entity);
            if (!tmpl) {
                MenuPathQuery query{MenuPathQuery::Condition::equals(MenuPathQuery::Column::applicationCode,
                                                                     value::fromQString(m_applicationCode)),
                                    MenuPathQuery::Condition::equals(MenuPathQuery::Column::pathUrl,
                                                                     value::fromQString(entity))};
                query.orderBy(MenuPathQuery::Column::id);
                std::vector<MenuPath> stored = MenuPathRepository::find(query);
                if (stored.empty())
                    continue;
                tmpl = std::make_shared<MenuPath>(std::move(stored.front()));
            }
            // The code holds the entity without its filter, so a second text for the same parent
            // and entity is skipped even when its filter differs.
            const QString code = parent.pathCode.value_or(QString()) + QLatin1Char('_') + entity;
            if (m_codes.contains(code))
                continue;
            m_codes << code;
            auto child = childOf(*tmpl, code, text, parent);
            // The child gets a definition object of its own, so setting its path and code below
            // does not reach the template's definition.
            auto definition = std::make_shared<EntityDefinition>(
                tmpl->entityDefinition ? EntityDefinition::withSharedFields(*tmpl->entityDefinition) : EntityDefinition());
            definition->entityPath = text;
            definition->entityPathCode = code;
            child->entityDefinition = definition;
            if (tmpl->id) {
                if (const std::vector<FieldPtr> *stored = fieldsOfStored(*tmpl->id); stored && !stored->empty()) {
                    auto copies = std::make_shared<EntityDefinition::FieldList>();
                    // Each child needs its own field objects: the cached ones serve every child
                    // made from this template, and a change to one child would otherwise show in
                    // the others.
                    for (const FieldPtr &field : *stored)
                        copies->append(std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)));
                    // The child and its definition hold the same field objects, so they cannot
                    // drift apart.
                    child->formFields = *copies;
                    definition->formFields = copies;
                }
            }
            result.append(child);
        }
    }
    return result;
}

} // namespace PathPasses
