/*
 * Derives a complete menu path from the first column descriptor of a table. createNewMenuPath
 * drives the rest: it fixes the path name, then asks labelOf, navigationGroupOf and moduleNameOf
 * for the texts, picks an icon, and wraps the first form field in an entity definition. Values
 * given in the descriptor mostly win over derived ones, which in turn win over fixed defaults.
 * Apart from the icon list, cached on first use, the functions keep no state, and what depends on
 * the run arrives in the context.
 */
#include "core/generation/menu_path_derivation.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/field_derivation.h"
#include "core/generation/generation_tables.h"
#include "core/lov/material_icons.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcPathDerivation, "pontum.generation.paths")

namespace {

using descriptor::flag;
using descriptor::givenText;

// The first 900 icon names: generated paths pick among the common glyphs at the head of the set.
constexpr int kIconChoices = 900;

// Exact, case-sensitive comparison in table order; the first of several equal keys wins.
std::optional<QString> lookUp(const generation_tables::TextPairs &table, const QString &key)
{
    for (const auto &[k, v] : table) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

// Turns a "do not allow" flag into the stored permission: refused gives 0, otherwise 1.
qint64 allowed(bool refused) { return refused ? 0 : 1; }

} // namespace

namespace MenuPathDerivation {

const QStringList &iconChoices()
{
    static const QStringList names = [] {
        QStringList out;
        const Value lov = MaterialIcons::iconNameLov();
        for (const auto &[name, shown] : lov.items()) {
            // Checked before appending, so the list never exceeds the limit; a smaller icon set is
            // taken whole.
            if (out.size() == kIconChoices)
                break;
            out << QString::fromStdString(name);
        }
        return out;
    }();
    return names;
}

std::optional<QString> moduleNameOf(const std::optional<QString> &moduleName, const QString &firstSegment,
                                    const QString &pathName, const QString &description)
{
    if (moduleName && StringExtension::isNotNull(*moduleName))
        return moduleName;
    // Tries the prefix as written, then in capitals, then in small letters, because lookUp is
    // case-sensitive: "Inv" is followed by "INV" and "inv".
    for (const QString &key : {firstSegment, firstSegment.toUpper(), firstSegment.toLower()}) {
        if (auto code = lookUp(generation_tables::moduleShortCodes(), key))
            return code;
    }
    const QString segment = firstSegment.trimmed().toLower();
    const QString path = pathName.toLower();
    const QString text = description.toLower();
    // Table order decides when several keywords fit, so specific keywords belong before general
    // ones. The description passed by createNewMenuPath ends with the application's name, so a
    // keyword may match there too.
    for (const auto &[key, code] : generation_tables::moduleKeywords()) {
        const QString lowerKey = key.toLower();
        // Key and code are trimmed only for the comparison with the prefix. In the path and
        // description searches, blanks around a key count, and an empty key would match
        // everything.
        if (key.trimmed().toLower() == segment || code.trimmed().toLower() == segment || path.contains(lowerKey)
            || text.contains(lowerKey))
            return code;
    }
    return std::nullopt;
}

// Works on the spaced words of the path name. With more than three segments the prefix is dropped:
// for inv_item_master_ev and InvItemMasterEv, "Inv" goes, "Item Master Ev" remains, and cutting
// the suffix leaves "Item Master". A three-part name such as inv_item_ev keeps its prefix and
// gives "Inv Item".
Label labelOf(const QString &tableName, const QString &pathName)
{
    const QStringList segments = tableName.split(QLatin1Char('_'));
    const QString firstSegment = segments.first();
    QString words = segments.size() > 3 && !firstSegment.isEmpty()
        ? foundation::getCapitalWords(pathName.mid(firstSegment.size()))
        : foundation::getCapitalWords(pathName);
    Label out;
    if (tableName.endsWith(QLatin1String("_ev"))) {
        // Removes the three characters of " Ev", the blank included; the view branch below removes
        // the two of " V" in the same way.
        words.chop(3);
        if (words.contains(QLatin1String("Header")))
            words.remove(QStringLiteral("Header"));
        else
            words.remove(QStringLiteral("header"));
        out.navigationGroup = QStringLiteral("DOCUMENTS");
    } else if (tableName.endsWith(QLatin1String("_v"))) {
        words.chop(2);
        words += QStringLiteral(" View");
        out.navigationGroup = QStringLiteral("VIEWS");
    }
    out.label = words.trimmed();
    // The lookup comes last, so abbreviation keys must equal the finished label, including " View"
    // where it was added.
    if (auto longName = lookUp(generation_tables::labelAbbreviations(), out.label))
        out.label = *longName;
    return out;
}

QString navigationGroupOf(const QString &pathName, const QList<std::shared_ptr<NavigationGroup>> &groups)
{
    std::optional<QString> found;
    // There is no early exit: every word is tried against every group, and a later match
    // overwrites an earlier one. Reordering the groups can therefore change the result.
    for (const QString &word : foundation::getCapitalWordsList(pathName)) {
        const QString lowerWord = word.toLower();
        for (const auto &group : groups) {
            if (!group)
                continue;
            if (!group->groupName) {
                qCWarning(lcPathDerivation) << "navigation group" << group->groupCode.value_or(QStringLiteral("null"))
                                            << "has no name; skipped";
                continue;
            }
            const QString &name = *group->groupName;
            // Containment counts in both directions, so the word "Inv" meets a group named
            // "Inventory", and the word "Inventory" meets a group named "Inv".
            if (name.contains(word) || name.contains(lowerWord) || word.contains(name) || word.contains(name.toLower()))
                found = group->groupCode.value_or(QStringLiteral("null"));
        }
    }
    if (found)
        return *found;
    // Reached only when no group matched, so a matching group takes precedence over "ADMIN". The
    // test is case-sensitive.
    if (pathName.startsWith(QLatin1String("Sys")))
        return QStringLiteral("ADMIN");
    return QStringLiteral("DEFAULT");
}

std::shared_ptr<MenuPath> createNewMenuPath(const Value &d, int sequence, const std::optional<QString> &moduleShort,
                                            const PathDerivationContext &context)
{
    const Value *table = value::find(d, "restTableName");
    if (!table || !table->is_string())
        throw GenerationError(QStringLiteral("A column descriptor has no text \"restTableName\""));
    const QString tableName = value::toQString(*table);
    // Both conditions are needed to keep the table's name; a local-schema run of another kind
    // still gets a converted name.
    const QString pathName = context.localSchema && context.kind == EntityType::local
        ? tableName
        : StringExtension::snakeToPascalCase(tableName);
    const QString firstSegment = tableName.split(QLatin1Char('_')).first();
    const QString description =
        foundation::getCapitalWords(pathName) + QStringLiteral(" For ") + context.applicationName;

    // The suffix decides the group first, then the descriptor's navGroup, then the words of the
    // name. A table ending in "_ev" thus lands in DOCUMENTS even when its descriptor names another
    // group.
    Label label = labelOf(tableName, pathName);
    QString navigationGroup;
    if (label.navigationGroup)
        navigationGroup = *label.navigationGroup;
    else if (auto given = givenText(d, "navGroup"))
        navigationGroup = *given;
    else
        navigationGroup = navigationGroupOf(pathName, context.navGroups);

    // moduleShort plays no part here; it is only passed on to the form field.
    const std::optional<QString> module = moduleNameOf(givenText(d, "moduleName"), firstSegment, pathName, description);
    const QString pathPreFix = givenText(d, "pathPreFix").value_or(context.basePath);
    const QString applicationCode = givenText(d, "applicationCode").value_or(context.applicationCode);
    // Without a given base table the view suffix is cut off: gl_coa_ev gives gl_coa, and
    // hr_employee_v gives hr_employee.
    QString baseTableName;
    if (auto named = givenText(d, "baseTableName"))
        baseTableName = *named;
    else if (tableName.endsWith(QLatin1String("_ev")))
        baseTableName = tableName.chopped(3);
    else if (tableName.endsWith(QLatin1String("_v")))
        baseTableName = tableName.chopped(2);
    else
        baseTableName = tableName;

    // Only the descriptor's isView makes the path read-only; a "_v" suffix affects label, group
    // and base table but not the permissions.
    const bool isView = descriptor::text(d, "isView") == QLatin1String("true");
    const qint64 enableSingleForm = flag(d, "enableSingleFormSubmission") ? 1 : 0;

    auto path = std::make_shared<MenuPath>();
    path->pathUrl = pathName;
    path->pathCode = pathName;
    // The path is its own parent, which the entity definition below repeats with the parent
    // hierarchy type.
    path->parentPathUrl = pathName;
    path->parentPathCode = pathName;
    path->moduleApi = context.applicationCode;
    path->moduleName = module.value_or(QStringLiteral("DOC"));
    path->label = label.label;
    path->description = description;
    const QStringList &icons = iconChoices();
    // An empty icon set leaves the icon unset, which also avoids a random draw from an empty
    // range. The clamp keeps an installed randomIndex within the list whatever it returns.
    if (!icons.isEmpty()) {
        const int bound = static_cast<int>(icons.size());
        const int pick = context.randomIndex ? context.randomIndex(bound)
                                             : static_cast<int>(QRandomGenerator::global()->bounded(bound));
        path->icon = icons.value(std::clamp(pick, 0, bound - 1));
    }
    path->type = context.kind;
    // postPathCode wins over postUrl; with neither, the path's postUrl is left unset.
    if (auto postPathCode = givenText(d, "postPathCode"))
        path->postUrl = postPathCode;
    else if (auto postUrl = givenText(d, "postUrl"))
        path->postUrl = postUrl;
    // Reading depends on its own flag alone, while the three writing operations are also refused
    // for a view.
    path->allowGet = allowed(flag(d, "doNotAllowGet"));
    path->allowPost = allowed(isView || flag(d, "doNotAllowPost"));
    path->allowPatch = allowed(isView || flag(d, "doNotAllowPatch"));
    path->allowDelete = allowed(isView || flag(d, "doNotAllowDelete"));
    path->usePathFromDataToPost = 0;
    path->enableSingleFormSubmission = enableSingleForm;
    path->asChildShowInMain = flag(d, "asChildShowInMain") ? 1 : 0;
    path->singleEntityForPost = flag(d, "singleEntityForPost") ? 1 : 0;
    path->navigationGroup = navigationGroup;
    path->sequence = sequence;
    path->applicationCode = applicationCode;
    path->pathPreFix = pathPreFix;
    path->restTableName = tableName;
    path->baseTableName = baseTableName;
    path->beforeGet = givenText(d, "beforeGet");
    path->afterGet = givenText(d, "afterGet");
    path->beforePatch = givenText(d, "beforePatch");
    path->afterPatch = givenText(d, "afterPatch");
    path->beforePost = givenText(d, "beforePost");
    path->afterPost = givenText(d, "afterPost");
    path->beforeDelete = givenText(d, "beforeDelete");
    path->afterDelete = givenText(d, "afterDelete");

    auto fields = std::make_shared<EntityDefinition::FieldList>();
    // The kind is passed only for the local schema; its absence tells getFormField that the local
    // rules do not apply.
    const std::optional<EntityType> localSchemaKind =
        context.localSchema ? std::optional<EntityType>(context.kind) : std::nullopt;
    // The descriptor may yield no field. The list then stays empty and the path is still built.
    if (auto first = FieldDerivation::getFormField(d, 10, moduleShort, context.applicationCode, localSchemaKind))
        fields->append(std::make_shared<MenuFormField>(std::move(*first)));
    // Takes the same local values as the path above, so names, prefix, application and tables
    // agree in both; a change to one side belongs in the other as well.
    EntityDefinition::Params params;
    params.entityPath = pathName;
    params.entityPathCode = pathName;
    params.parentEntityPath = pathName;
    params.entityParentPathCode = pathName;
    params.entityName = pathName;
    params.entityHierarchyType = EntityHierarchyType::parent;
    params.entityType = context.kind;
    params.entityModule = context.applicationCode;
    params.formFields = fields;
    params.elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    params.elementCount = 0;
    params.pathPreFix = pathPreFix;
    params.applicationCode = applicationCode;
    params.restTableName = tableName;
    params.baseTableName = baseTableName;
    params.enableSingleFormSubmission = static_cast<int>(enableSingleForm);
    path->entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
    return path;
}

} // namespace MenuPathDerivation
