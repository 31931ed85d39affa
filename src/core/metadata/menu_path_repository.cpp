/*
 * Turns menu_path rows into records and back into form values, and reads or deletes menu paths
 * with their form fields. The finders go through LocalDataRepository or DbConnection, while the
 * functions that take a Database run on the one they are handed. A form field hangs on its path by
 * menu_path_id alone, so the deletions look up the fields while the paths are still there. One
 * shared condition decides which paths count as standard, both for whole reads and for pages, so
 * that the path rows and field rows chosen belong together.
 */
#include "core/metadata/menu_path_repository.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/enum_text.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/record_reads.h"

#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcMenuPathRepository, "pontum.metadata.menupath")

using namespace record_reads;

namespace {

// A missing column and a null both answer absent. Anything else that is not an integer throws,
// even the text "5", so a wrongly typed column is reported instead of being read as empty.
std::optional<qint64> integerColumn(const Value &row, const char *column)
{
    const Value *v = at(row, column);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number_integer())
        throw RecordTypeError(std::string("type error: the column ") + column + " holds " + v->type_name()
                              + ", not an integer");
    return v->get<qint64>();
}

// Tests whether a number is present, not its value, so a stored 0 stays 0 and is not mistaken for
// null.
std::optional<int> smallIntegerColumn(const Value &row, const char *column)
{
    const auto n = integerColumn(row, column);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

std::optional<QString> textColumn(const Value &row, const char *column)
{
    const Value *v = at(row, column);
    return v ? textOrNull(*v, column) : std::nullopt;
}

} // namespace

// The table binding and the entity are both set from MenuPath::kClassName; the two have to name
// the same class.
MenuPathRepository::MenuPathRepository() : DbRepository(TableBinding::forClass(QString::fromLatin1(MenuPath::kClassName)))
{
    initEntity(QString::fromLatin1(MenuPath::kClassName));
}

// Hands the caller a new record it owns. Errors from menuPathFromRow pass through, so a badly
// typed row throws here too.
std::unique_ptr<GenericEntity> MenuPathRepository::fromMap(const Value &row) const
{
    return std::make_unique<MenuPath>(menuPathFromRow(row));
}

// Reads the kind first, then the entity definition, then the path's own columns. Several columns
// are laid down twice, once in the definition and once in the path, so a column added to both
// needs a line in each group.
MenuPath MenuPathRepository::menuPathFromRow(const Value &row)
{
    MenuPath path;
    const auto typeText = textColumn(row, "type");
    path.type = EntityDefinition::getEntityTypeFromString(typeText);
    // Keeps the text only when parseEnum knows the kind but getEntityTypeFromString gave none. The
    // test uses the trimmed text while the stored text is kept unchanged; a text that neither
    // knows leaves both members unset.
    if (!path.type && typeText && parseEnum<EntityType>(typeText->trimmed()).has_value())
        path.storedMenuKind = typeText; // scan or modulePath, kept for the next write

    // Starts from the stored text and then assigns the columns over it without a condition. The
    // column wins even when it is null: a path code in the text is cleared when path_code is null.
    auto definition = std::make_shared<EntityDefinition>(EntityDefinition::fromString(textColumn(row, "entity_definition")));
    definition->entityPathCode = textColumn(row, "path_code");
    definition->entityParentPathCode = textColumn(row, "parent_path_code");
    definition->pathUrlAsChild = textColumn(row, "path_url_as_child");
    definition->alternateHost = textColumn(row, "alternate_host");
    definition->applicationCode = textColumn(row, "application_code");
    definition->pathPreFix = textColumn(row, "path_pre_fix");
    definition->entityInstanceCode = textColumn(row, "instance_name");
    // These four reads are strict and keep the number as stored. They also run before the flags
    // below, so a non-integer in an allow column throws here and never reaches the lenient flag
    // reading.
    definition->allowGet = smallIntegerColumn(row, "allow_get");
    definition->allowPost = smallIntegerColumn(row, "allow_post");
    definition->allowPatch = smallIntegerColumn(row, "allow_patch");
    definition->allowDelete = smallIntegerColumn(row, "allow_delete");

    // Only the integer 1 switches a flag on.
    auto flag = [&row](const char *column) {
        const Value *v = at(row, column);
        return v && v->is_number_integer() && v->get<qint64>() == 1 ? 1 : 0;
    };
    // The same columns as in the definition, but narrowed to 0 or 1. An allow_get of 2 stays 2 in
    // the definition and becomes 0 in the path; null is absent there and 0 here.
    path.allowGet = flag("allow_get");
    path.allowPost = flag("allow_post");
    path.allowPatch = flag("allow_patch");
    path.allowDelete = flag("allow_delete");
    // This column and the next are read by flag alone, so a text "1" counts as 0 and does not
    // throw.
    path.usePathFromDataToPost = flag("use_path_from_data_to_post");
    path.enableSingleFormSubmission = flag("enable_single_form_submission");

    path.id = integerColumn(row, "id");
    path.moduleName = textColumn(row, "module_name");
    path.moduleApi = textColumn(row, "module_api");
    path.pathUrl = textColumn(row, "path_url");
    path.parentPathUrl = textColumn(row, "parent_path_url");
    path.pathCode = textColumn(row, "path_code");
    path.parentPathCode = textColumn(row, "parent_path_code");
    path.pathUrlAsChild = textColumn(row, "path_url_as_child");
    path.alternateHost = textColumn(row, "alternate_host");
    path.applicationCode = textColumn(row, "application_code");
    path.pathPreFix = textColumn(row, "path_pre_fix");
    path.postPathCode = textColumn(row, "post_path_code");
    path.label = textColumn(row, "label");
    path.icon = textColumn(row, "icon");
    path.description = textColumn(row, "description");
    path.instanceName = textColumn(row, "instance_name");
    path.defaultTrnx = textColumn(row, "default_trnx");
    path.resultDisplay = textColumn(row, "result_display");
    path.pathType = textColumn(row, "path_type");
    path.postUrl = textColumn(row, "post_url");
    path.navigationGroup = textColumn(row, "navigation_group");
    path.sequence = smallIntegerColumn(row, "sequence");
    path.entityDefinition = std::move(definition);
    return path;
}

// Writes the columns under their database names, with the allow values taken from the path and not
// from its entity definition. A path without an id gets -1.
Value MenuPathRepository::toMapFromRecord(const MenuPath &path)
{
    // Checked before anything is built, because the loop below dereferences the definition.
    if (!path.entityDefinition)
        throw RecordTypeError("a menu path without an entity definition has no form values");
    Value row = Value::object();
    row["id"] = path.id ? Value(*path.id) : Value(-1);
    // Pairs each column with a pointer to the member of path, so the table is valid only as long
    // as path is. The size must equal the number of entries: a larger one would leave null keys at
    // the end, which std::string_view cannot take.
    const std::array<std::pair<const char *, const std::optional<QString> *>, 20> texts{{
        {"label", &path.label},
        {"description", &path.description},
        {"instance_name", &path.instanceName},
        {"module_name", &path.moduleName},
        {"path_url", &path.pathUrl},
        {"parent_path_url", &path.parentPathUrl},
        {"path_code", &path.pathCode},
        {"path_url_as_child", &path.pathUrlAsChild},
        {"path_pre_fix", &path.pathPreFix},
        {"alternate_host", &path.alternateHost},
        {"application_code", &path.applicationCode},
        {"parent_path_code", &path.parentPathCode},
        {"post_path_code", &path.postPathCode},
        {"module_api", &path.moduleApi},
        {"icon", &path.icon},
        {"default_trnx", &path.defaultTrnx},
        {"result_display", &path.resultDisplay},
        {"path_type", &path.pathType},
        {"post_url", &path.postUrl},
        {"navigation_group", &path.navigationGroup},
    }};
    for (const auto &[key, member] : texts) {
        // Puts type and entity_definition in just before navigation_group. This place matters only
        // where the keys of a Value keep the order of insertion; renaming or removing the
        // navigation_group entry would drop both columns.
        if (std::string_view(key) == "navigation_group") {
            row["type"] = path.typeText().toStdString();
            row["entity_definition"] = path.entityDefinition->entityForDb().toStdString();
        }
        row[key] = optionalText(*member);
    }
    row["allow_delete"] = optionalNumber(path.allowDelete);
    row["allow_get"] = optionalNumber(path.allowGet);
    row["allow_post"] = optionalNumber(path.allowPost);
    row["allow_patch"] = optionalNumber(path.allowPatch);
    row["use_path_from_data_to_post"] = optionalNumber(path.usePathFromDataToPost);
    row["enable_single_form_submission"] = optionalNumber(path.enableSingleFormSubmission);
    row["sequence"] = optionalNumber(path.sequence);
    return row;
}

std::vector<MenuPath> MenuPathRepository::find(const MenuPathQuery &query)
{
    const MenuPathQuery::Statement statement = query.statement();
    return LocalDataRepository::getRecordsAsObjectsFromSQL<MenuPath>(statement.sql, statement.params);
}

// An empty vector means the query ran and found nothing; only an exception gives an absent answer.
// Registering the record type, opening the repository and decoding all sit inside the try, so a
// failure in any of them is logged the same way.
std::optional<std::vector<MenuPath>> MenuPathRepository::tryFind(const MenuPathQuery &query)
{
    const MenuPathQuery::Statement statement = query.statement();
    try {
        RecordRegistry::ensure<MenuPath>();
        DbRepository repo = LocalDataRepository::getClientRepository();
        repo.initEntity(QString::fromLatin1(MenuPath::kClassName));
        return recordsAs<MenuPath>(repo.getRecordsAsObjectsFromSQL(statement.sql, statement.params));
    } catch (const std::exception &e) {
        qCWarning(lcMenuPathRepository) << "menu path query failed:" << e.what();
        return std::nullopt;
    }
}

// Skips the record classes altogether, so no column is checked or converted on the way.
std::optional<std::vector<Value>> MenuPathRepository::findRows(const MenuPathQuery &query)
{
    const MenuPathQuery::Statement statement = query.statement();
    return DbConnection::instance().runSQL(statement.sql, statement.params);
}

std::optional<std::vector<MenuFormField>> MenuPathRepository::getMenuFields(std::optional<qint64> menuPathId)
{
    return LocalDataRepository::getMenuFields<MenuFormField>(menuPathId);
}

// For the ids 7 and 9 the query asks for "menu_path_id IN (?1,?2)" with the texts "7" and "9"
// bound. The rows come back in one order across all paths, and appending them to their path's list
// in that order leaves each list sorted. An id given twice does not double its fields, as IN tests
// each row once.
std::unordered_map<qint64, std::vector<MenuFormField>> MenuPathRepository::getMenuFieldsOf(const std::vector<qint64> &menuPathIds)
{
    std::unordered_map<qint64, std::vector<MenuFormField>> byMenu;
    // Without ids there is nothing to ask, and the query is spared.
    if (menuPathIds.empty())
        return byMenu;
    QStringList marks;
    SqlParams params;
    for (const qint64 id : menuPathIds) {
        // Bound as text, as getMenuFields binds the id.
        params.push_back(Value(QString::number(id).toStdString()));
        marks << QStringLiteral("?%1").arg(params.size());
    }
    // The cast sorts by number, so a sequence stored as the text "10" comes after "9"; rowid
    // settles ties.
    const QString sql = QStringLiteral("SELECT * FROM menu_form_field WHERE menu_path_id IN (") + marks.join(QLatin1Char(','))
        + QStringLiteral(") ORDER BY CAST(sequence AS INTEGER) ASC, rowid ASC");
    // The records are moved out of the temporary result, which lives until the loop ends. A field
    // without a menu path id has no list to go to and is dropped.
    for (MenuFormField &field : LocalDataRepository::getRecordsAsObjectsFromSQL<MenuFormField>(sql, params)) {
        if (field.menuPathId)
            byMenu[*field.menuPathId].push_back(std::move(field));
    }
    return byMenu;
}

std::vector<MenuPath> MenuPathRepository::getChildMenus(const MenuPath &menuPath)
{
    return LocalDataRepository::getChildMenus<MenuPath>(EntityDefinition::getEntityTypeAsString(menuPath.type),
                                                        menuPath.parentPathCode, menuPath.parentPathUrl);
}

// Both deletions use the same condition text and the same parameters, so the fields removed are
// those of exactly the paths removed. The condition holds two marks without a code and three with
// one, matching the number of values in params.
int MenuPathRepository::deleteApplicationPaths(Database &db, EntityType kind, const std::optional<QString> &applicationCode)
{
    // A code of blanks counts as no code, which turns the call to the paths whose code is null or
    // empty.
    const bool hasCode = applicationCode && !applicationCode->trimmed().isEmpty();
    // Menu paths name their kind in either text form ("local", "EntityType.local").
    SqlParams params{Value(toValue(kind).toStdString()), Value(toFullText(kind).toStdString())};
    QString owned = QStringLiteral("(type = ?1 OR type = ?2) AND ");
    if (hasCode) {
        params.push_back(Value(applicationCode->trimmed().toStdString()));
        // The trimmed code is compared with the column as stored. NOCASE folds only the 26 ASCII
        // letters, so other letters must match exactly.
        owned += QStringLiteral("application_code = ?3 COLLATE NOCASE");
    } else {
        owned += QStringLiteral("(application_code IS NULL OR application_code = '')");
    }
    Transaction transaction(db);
    // The fields have to go first: their subselect reads menu_path, and once the paths were
    // deleted it would find none and leave the fields behind.
    db.exec(QStringLiteral("DELETE FROM menu_form_field WHERE menu_path_id IN (SELECT id FROM menu_path WHERE %1)")
                .arg(owned)
                .toStdString(),
            params);
    db.exec(QStringLiteral("DELETE FROM menu_path WHERE %1").arg(owned).toStdString(), params);
    // Taken straight after the second DELETE, since changes() speaks of the latest statement only;
    // the deleted form fields are not counted.
    const int deleted = db.changes();
    transaction.commit();
    return deleted;
}

// Compares the code as given, without trimming and without the NOCASE that deleteApplicationPaths
// adds.
std::vector<Value> MenuPathRepository::applicationPathKeys(Database &db, const QString &applicationCode)
{
    Statement statement(db, "SELECT id, path_code, path_url, application_code FROM menu_path WHERE application_code = ?1 "
                            "ORDER BY id");
    statement.bind(1, Value(applicationCode.toStdString()));
    return statement.allRows();
}

std::vector<Value> MenuPathRepository::applicationPathRows(Database &db, const QString &applicationCode)
{
    Statement statement(db, "SELECT * FROM menu_path WHERE application_code = ?1 ORDER BY id");
    statement.bind(1, Value(applicationCode.toStdString()));
    return statement.allRows();
}

namespace {

// The join limits the fields to those whose path exists and carries the code, while f.* keeps the
// path's columns out of the rows, where a second id would clash with the field's own.
constexpr const char *kApplicationFieldRows = "SELECT f.* FROM menu_form_field AS f JOIN menu_path AS p ON p.id = f.menu_path_id "
                                              "WHERE p.application_code = ?1 ORDER BY f.id";
constexpr const char *kApplicationFieldRowsUpTo = "SELECT f.* FROM menu_form_field AS f JOIN menu_path AS p "
                                                  "ON p.id = f.menu_path_id WHERE p.application_code = ?1 AND f.id <= ?2 "
                                                  "ORDER BY f.id";

} // namespace

std::vector<Value> MenuPathRepository::applicationFieldRows(Database &db, const QString &applicationCode)
{
    Statement statement(db, kApplicationFieldRows);
    statement.bind(1, Value(applicationCode.toStdString()));
    return statement.allRows();
}

// Chooses between two texts because only one of them has a ?2; the second bind must hang on the
// same test. A limit of 0 is still a limit, as only its presence is tested.
void MenuPathRepository::eachApplicationFieldRow(Database &db, const QString &applicationCode,
                                                 const std::function<void(const Value &row)> &visit,
                                                 std::optional<qint64> upToId)
{
    Statement statement(db, upToId ? kApplicationFieldRowsUpTo : kApplicationFieldRows);
    statement.bind(1, Value(applicationCode.toStdString()));
    if (upToId)
        statement.bindInt64(2, *upToId);
    statement.eachRow(visit);
}

// Gathers the whole table in memory, entity definitions included; allRowPages gives the same rows
// in portions.
std::vector<Value> MenuPathRepository::allRows(Database &db)
{
    Statement statement(db, "SELECT * FROM menu_path ORDER BY id");
    return statement.allRows();
}

namespace {
// Kinds are stored bare ("local") or qualified ("EntityType.local").
constexpr const char *kStandardPathCondition =
    "type IS NOT NULL AND lower(type) <> 'local' AND lower(type) <> 'entitytype.local'";
} // namespace

// The condition lowers the kind before comparing, so "Local" and "EntityType.LOCAL" are left out
// too, while "scan" stays. A path without a kind is in neither group.
std::vector<Value> MenuPathRepository::standardPathRows(Database &db)
{
    const QString sql = QStringLiteral("SELECT * FROM menu_path WHERE %1 ORDER BY id").arg(QLatin1String(kStandardPathCondition));
    Statement statement(db, sql.toStdString());
    return statement.allRows();
}

// The condition names type without a table. Inside the subselect it means menu_path's column, so
// the text has to stay within that inner query.
std::vector<Value> MenuPathRepository::standardFieldRows(Database &db)
{
    const QString sql =
        QStringLiteral("SELECT * FROM menu_form_field WHERE menu_path_id IN (SELECT id FROM menu_path WHERE %1) ORDER BY id")
            .arg(QLatin1String(kStandardPathCondition));
    Statement statement(db, sql.toStdString());
    return statement.allRows();
}

// The empty third argument stands for no condition, so every row is paged, by id.
RowPages MenuPathRepository::allRowPages()
{
    return RowPages(QStringLiteral("*"), QStringLiteral("menu_path"), QString(), QStringLiteral("id"));
}

RowPages MenuPathRepository::standardPathPages()
{
    return RowPages(QStringLiteral("*"), QStringLiteral("menu_path"), QLatin1String(kStandardPathCondition), QStringLiteral("id"));
}

// Both tables have an id, so the columns that tie them together are written with their table
// names; the type in the inserted condition belongs to menu_path, the innermost table.
RowPages MenuPathRepository::standardFieldPages()
{
    // Each page is a query of its own: "IN (SELECT ...)" would gather every standard path's id
    // anew for every page; the path of each row read is looked up by its key instead.
    return RowPages(QStringLiteral("*"), QStringLiteral("menu_form_field"),
                    QStringLiteral("EXISTS (SELECT 1 FROM menu_path WHERE menu_path.id = menu_form_field.menu_path_id AND %1)")
                        .arg(QLatin1String(kStandardPathCondition)),
                    QStringLiteral("id"));
}

// Opens no transaction itself, so a caller that needs both deletions to stand or fall together
// must hold one around the call.
int MenuPathRepository::deleteAllPaths(Database &db)
{
    // Starts from the careful answer: when no table text is found, the form fields are deleted
    // too.
    bool idsCountUp = false;
    {
        // SQLite keeps the CREATE TABLE text as it was written, hence the search in any letter
        // case. The braces end this statement's life before the deletions run.
        Statement table(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'menu_path'");
        if (table.step())
            idsCountUp = value::toQString(table.column(0)).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }
    // Without AUTOINCREMENT an emptied table starts its ids at 1 again, and a field left over from
    // the old path 1 would belong to the new path 1. With it, SQLite remembers the highest id ever
    // given. This has to run before the paths go, as its subselect reads them.
    if (!idsCountUp)
        db.exec("DELETE FROM menu_form_field WHERE menu_path_id IN (SELECT id FROM menu_path)");
    db.exec("DELETE FROM menu_path");
    // Counts the menu paths only, being the result of the last DELETE.
    return db.changes();
}

AppInstanceRepository::AppInstanceRepository()
    : DbRepository(TableBinding::forClass(QString::fromLatin1(AppInstance::kClassName)))
{
    initEntity(QString::fromLatin1(AppInstance::kClassName));
}

// Like AppInstanceRepository, binds the table and adds no reading of its own; rows are decoded as
// DbRepository does it.
MenuFormFieldRepository::MenuFormFieldRepository()
    : DbRepository(TableBinding::forClass(QString::fromLatin1(MenuFormField::kClassName)))
{
    initEntity(QString::fromLatin1(MenuFormField::kClassName));
}
