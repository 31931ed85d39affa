/*
 * Imports EBS table descriptions as menu paths with form fields, then marks the primary-key fields
 * among them. createMenus drives the work: it turns each description file into paths in memory,
 * reads the key files into a hash from entity name to field names, and only then opens a
 * transaction to insert the paths and mark the keys. The two kinds of file meet through names
 * alone, so entity and field names must come out the same on both sides. Input that cannot be used
 * ends the import with a GenerationError.
 */
#include "core/foundation/capital_words.h"
#include "core/foundation/regular_file_read.h"
#include "core/foundation/string_extension.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/metadata_statements.h"
#include "core/generation/shared_key_children.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One row of the module table: a module name and the product codes that belong to it.
struct ModuleCodes {
    const char *module;
    QStringList codes;
};

// Codes must be written in upper case, because moduleNameOf raises its input before comparing. No
// code stands in two rows; if one did, the earlier row would win.
const std::vector<ModuleCodes> &ebsProductModules()
{
    static const std::vector<ModuleCodes> table{
        {"MFG", {"WIP", "QA", "FLM", "MFG"}}, {"INV", {"INV", "WMS", "IBE"}}, {"OM", {"OM", "ONT", "OE", "RLM"}},
        {"SCM", {"MSC", "MSD", "MSO", "MRP"}}, {"PLM", {"EGO", "ENG"}}, {"SERV", {"OKC", "OKE", "OKL", "OKT", "OKX"}},
        {"EAM", {"EAM"}}, {"PO", {"PO"}}, {"PRJ", {"PA", "PJM", "PJC", "PJB"}}, {"HCM", {"PAY", "PER", "HR"}},
        {"GL", {"GL", "JE", "JA"}}, {"AP", {"AP"}}, {"AR", {"AR"}}, {"TAX", {"ZX"}}, {"EXP", {"OIE"}}, {"CM", {"CE"}},
        {"FA", {"FA"}}, {"ADMIN", {"ADMIN"}},
    };
    return table;
}

// Lowers the whole part before raising its first letter, so "HEADER" gives "Header". An empty
// part, as between two underscores, stays empty.
QString capitalised(const QString &part)
{
    const QString lower = part.toLower();
    return lower.isEmpty() ? lower : lower.left(1).toUpper() + lower.mid(1);
}

// Description and key files are a few megabytes at most.
constexpr qint64 kMaxDescriptionBytes = qint64(64) * 1024 * 1024;

// `what` is the kind of file, used only in the error texts. Read failures arrive as
// std::runtime_error and leave as GenerationError, so the caller sees one error type for an
// unreadable file, bad JSON and JSON that is not an object.
Value readJsonObject(const QString &path, const char *what)
{
    QByteArray text;
    try {
        text = RegularFileRead::read(path, kMaxDescriptionBytes);
    } catch (const std::runtime_error &e) {
        throw GenerationError(QStringLiteral("The %1 file %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
    }
    const std::optional<Value> parsed = value::parse(text);
    if (!parsed || !parsed->is_object())
        throw GenerationError(QStringLiteral("The %1 file %2 does not hold a JSON object")
                                  .arg(QLatin1String(what), QDir::toNativeSeparators(path)));
    return *parsed;
}

// The fields of one table's column descriptions, sequences 10, 20, ... for those that give one.
std::shared_ptr<EntityDefinition::FieldList> fieldsOf(const Value &descriptions, const QString &table)
{
    // A table whose value is not an array gives an empty list, not an error, so it still becomes a
    // menu path, with no fields.
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    if (!descriptions.is_array())
        return fields;
    for (const Value &d : descriptions) {
        if (!d.is_object())
            throw GenerationError(QStringLiteral("A column description of %1 is not an object").arg(table));
        // A description without a column name is skipped before its type is looked at; once a name
        // is there, a missing type stops the import.
        const Value *column = value::find(d, "ColumName");
        if (!column || !column->is_string() || column->get<std::string>().empty())
            continue;
        const Value *type = value::find(d, "DataType");
        if (!type || !type->is_string())
            throw GenerationError(QStringLiteral("A column of %1 has no text \"DataType\"").arg(table));
        // The length may be missing or null, and maxLength is then left untouched. Any other value
        // has to be a whole number.
        const Value *length = value::find(d, "DataLength");
        if (length && !length->is_null() && !length->is_number_integer())
            throw GenerationError(QStringLiteral("The \"DataLength\" of a column of %1 is not a whole number").arg(table));
        const QString c = value::toQString(*column);
        // ORDER_HEADER_ID splits into three parts and gives the name "orderHeaderId" and the label
        // "Order Header Id". The key marking later looks for exactly this name.
        const QStringList parts = c.split(QLatin1Char('_'));
        QString name;
        QStringList words;
        for (const QString &part : parts) {
            name += capitalised(part);
            words << capitalised(part);
        }
        name = name.left(1).toLower() + name.mid(1);
        const QString label = c.contains(QLatin1Char('_')) ? words.join(QLatin1Char(' ')) : capitalised(c);
        const QString dataType = value::toQString(*type).toUpper();
        auto field = std::make_shared<MenuFormField>(name);
        field->label = label;
        field->title = label;
        field->description = label;
        // Types other than NUMBER and DATE, such as VARCHAR2, become text fields.
        field->inputType = dataType == QLatin1String("NUMBER") ? InputType::number
            : dataType == QLatin1String("DATE")                ? InputType::date
                                                                : InputType::textField;
        if (length && length->is_number_integer())
            field->maxLength = static_cast<int>(length->get<qint64>());
        // Counts the fields accepted so far, not the descriptions read, so a skipped one leaves no
        // gap: with two fields in the list the next gets 10 * (2 + 1) = 30.
        field->sequence = 10 * (static_cast<int>(fields->size()) + 1);
        field->isHidden = false;
        field->isRequired = false;
        field->isReadonly = false;
        field->applicationCode = EbsImport::kEbsApplicationCode;
        fields->append(field);
    }
    return fields;
}

// Picks the first group, in list order, whose name shares a substring with a word of the entity,
// in either direction. The word "Order" matches a group named "Order Management" or "purchase
// orders", but not "ORDERS", since only the lower-cased forms are tried besides the originals.
QString groupOf(const QString &entity, const QList<std::shared_ptr<NavigationGroup>> &groups)
{
    const QStringList words = foundation::getCapitalWordsList(entity);
    for (const auto &group : groups) {
        if (!group || !group->groupName)
            continue;
        const QString &name = *group->groupName;
        for (const QString &w : words) {
            if (w.isEmpty())
                continue;
            // The first match ends the search even when that group has no code; the result is then
            // DEFAULT.
            if (name.contains(w) || name.contains(w.toLower()) || w.contains(name) || w.contains(name.toLower()))
                return group->groupCode.value_or(QStringLiteral("DEFAULT"));
        }
    }
    return QStringLiteral("DEFAULT");
}

} // namespace

QString EbsImport::ImportOutcome::summary() const
{
    // Each arg() fills the lowest placeholder still open, so the order of the calls ties the
    // counts to the text: marked fields come fourth, before keyed paths.
    return QStringLiteral("%1 menu paths and %2 form fields created from %3 files; %4 fields of %5 paths marked as keys")
        .arg(paths)
        .arg(fields)
        .arg(files)
        .arg(markedFields)
        .arg(keyedPaths);
}

// Finds the module for a product code in any letter case: "ont" is raised to "ONT" and gives "OM".
// The answer "OTHER" is no row's module name, so pathsOfFile can take it as the sign of an unknown
// code.
QString EbsImport::moduleNameOf(const QString &code)
{
    const QString upper = code.toUpper();
    for (const ModuleCodes &row : ebsProductModules()) {
        if (row.codes.contains(upper))
            return QString::fromLatin1(row.module);
    }
    return QStringLiteral("OTHER");
}

// Makes one menu path for each table in a file. The prefix is the file name up to its first dot
// and decides the module for all its tables; a file with an unknown prefix gives an empty list,
// without an error.
MenuPath::PathList EbsImport::pathsOfFile(const QString &prefix, const Value &tables,
                                          const QList<std::shared_ptr<NavigationGroup>> &groups, const DeveloperLogSink &log)
{
    MenuPath::PathList out;
    const QString module = moduleNameOf(prefix);
    if (module == QLatin1String("OTHER"))
        return out;
    for (const auto &[key, descriptions] : tables.items()) {
        const QString table = QString::fromStdString(key);
        const QString entity = StringExtension::snakeToPascalCase(table);
        DeveloperLog::write(log, QStringLiteral("module and entity fileName : %1 : %2 :%3 : %4")
                                     .arg(capitalised(prefix), module, entity, foundation::getCapitalWords(table)));
        auto fields = fieldsOf(descriptions, table);
        auto names = std::make_shared<EntityDefinition::OptionalTexts>();
        // Names and count are both taken from the finished field list, so the three stay in step
        // when descriptions are skipped.
        for (const auto &f : *fields)
            names->append(f->name);
        EntityDefinition::Params params;
        params.entityPath = entity;
        // A table is entered as its own parent, here and in the menu path below, to go with the
        // hierarchy type "parent".
        params.parentEntityPath = entity;
        params.entityPathCode = entity;
        params.entityParentPathCode = entity;
        params.entityName = entity;
        params.entityHierarchyType = EntityHierarchyType::parent;
        params.entityType = EntityType::oracleCloudSimilar;
        params.entityModule = module;
        params.formFields = fields;
        params.elementNames = names;
        params.elementCount = static_cast<int>(fields->size());
        params.applicationCode = kEbsApplicationCode;
        auto path = std::make_shared<MenuPath>();
        path->moduleApi = QStringLiteral("EBS");
        path->pathUrl = entity;
        path->pathCode = entity;
        path->parentPathUrl = entity;
        path->parentPathCode = entity;
        path->moduleName = module;
        path->navigationGroup = groupOf(entity, groups);
        path->instanceName = QStringLiteral("ZANDORO_PROD");
        path->label = foundation::getCapitalWords(entity);
        path->description = path->label;
        path->icon = QStringLiteral("open_with");
        // updateMenuPathsWithPrimaryKeysForEbs selects stored paths by this type and by the
        // application code set below. Change either one only together with that query, or the new
        // paths get no keys.
        path->type = EntityType::oracleCloudSimilar;
        path->allowGet = 1;
        path->allowPost = 1;
        path->allowPatch = 1;
        path->allowDelete = 1;
        path->usePathFromDataToPost = 0;
        path->enableSingleFormSubmission = 0;
        path->applicationCode = kEbsApplicationCode;
        path->entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::noParams(params));
        out.append(path);
    }
    return out;
}

// Reads the key files into a hash from entity name to key field names. A missing folder lists no
// entries and so gives an empty hash: the import still runs, but marks nothing.
QHash<QString, QStringList> EbsImport::findPrimaryKeys(const QString &keyFolder, const DeveloperLogSink &log)
{
    QHash<QString, QStringList> keys;
    Value shown = Value::object();
    // Sorting by name fixes which file wins when two describe the same table: the later one
    // replaces the earlier list. Subfolders are listed too and go to readJsonObject like files.
    const QFileInfoList entries = QDir(keyFolder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const Value object = readJsonObject(entry.filePath(), "primary-key");
        for (const auto &[key, names] : object.items()) {
            const QString entity = StringExtension::snakeToPascalCase(QString::fromStdString(key));
            QStringList fields;
            Value shownNames = Value::array();
            // Drops values that are not strings and texts that count as not given, without
            // stopping the import.
            auto add = [&](const Value &n) {
                const QString text = n.is_string() ? value::toQString(n) : QString();
                if (!StringExtension::isNotNull(text))
                    return;
                // The result has to equal the name fieldsOf built for the same column, because the
                // later match is exact and case-sensitive.
                if (const auto camel = StringExtension::snakeToCamelCase(text)) {
                    fields << *camel;
                    shownNames.push_back(camel->toStdString());
                }
            };
            if (names.is_array()) {
                for (const Value &n : names)
                    add(n);
            } else {
                // A table with a single key may give it as a bare string instead of an array.
                add(names);
            }
            // The entry is stored even when no name was usable. Its path then counts as keyed,
            // though none of its fields can be marked.
            keys.insert(entity, fields);
            shown[entity.toStdString()] = shownNames;
        }
    }
    DeveloperLog::write(log, QStringLiteral("File Data retMap ") + QString::fromStdString(shown.dump()));
    return keys;
}

// Looks up the url as it stands first, then with characters cut from its end, so that a table
// variant finds the keys of its base name. "PoHeadersAll" tries itself, then "PoHeadersA", then
// "PoHeaders".
std::optional<QStringList> EbsImport::keysOf(const QString &url, const QHash<QString, QStringList> &keys)
{
    if (const auto it = keys.constFind(url); it != keys.constEnd())
        return *it;
    auto cut = [&](int n) -> std::optional<QStringList> {
        // chopped() needs a length within the string, and a url of n characters or fewer would
        // leave no name to look up.
        if (url.size() <= n)
            return std::nullopt;
        const auto it = keys.constFind(url.chopped(n));
        return it == keys.constEnd() ? std::nullopt : std::optional<QStringList>(*it);
    };
    // These urls get one attempt, with six characters cut: "AbcQveoTl" looks for "Abc". The
    // shorter cuts are not tried.
    if (url.contains(QLatin1String("Qveo")))
        return cut(6);
    if (auto two = cut(2))
        return two;
    return cut(3);
}

// Marks key fields on all stored paths that fit the query, including those of earlier imports, and
// returns the number of paths with a key list and of fields newly marked. It reads the paths from
// the repository, so it has to run after they are inserted.
std::pair<int, int> EbsImport::updateMenuPathsWithPrimaryKeysForEbs(const QHash<QString, QStringList> &keys,
                                                                  const DeveloperLogSink &log)
{
    const MenuPathQuery query{
        MenuPathQuery::Condition::equals(MenuPathQuery::Column::type, Value("oracleCloudSimilar")),
        MenuPathQuery::Condition::equals(MenuPathQuery::Column::applicationCode, Value(kEbsApplicationCode.toStdString()))};
    const std::vector<MenuPath> paths = MenuPathRepository::find(query);
    std::vector<qint64> ids;
    for (const MenuPath &p : paths) {
        if (p.id)
            ids.push_back(*p.id);
    }
    const auto fieldsByPath = MenuPathRepository::getMenuFieldsOf(ids);
    int keyed = 0;
    int marked = 0;
    Database &db = DbConnection::instance().database();
    // createMenus already holds a Transaction on the same database when it calls this, so
    // Transaction has to allow nesting.
    Transaction transaction(db);
    for (const MenuPath &path : paths) {
        const std::optional<QStringList> names = keysOf(path.pathUrl.value_or(QString()), keys);
        if (!names || !path.id)
            continue;
        // Counted before the fields are looked at, so a path with a key list counts even if
        // nothing on it gets marked.
        ++keyed;
        const auto fields = fieldsByPath.find(*path.id);
        if (fields == fieldsByPath.end())
            continue;
        int markedHere = 0;
        for (const MenuFormField &stored : fields->second) {
            // Fields already marked are passed over, so a second run neither saves nor counts them
            // again.
            if (!names->contains(stored.name.value_or(QString())) || stored.isPrimaryKey.value_or(false))
                continue;
            MenuFormField field = MenuFormField::withCopy(stored);
            // The id is set explicitly, so save receives the stored row's id whatever withCopy
            // does with it.
            field.id = stored.id;
            field.isPrimaryKey = true;
            const std::optional<Value> saved = LocalDataRepository::save(field, false);
            // A failed save shows as no value, a value that is not an object, or an object with an
            // "error" entry. Throwing skips the commit here and the one in createMenus.
            if (!saved || !saved->is_object() || saved->contains("error"))
                throw GenerationError(QStringLiteral("The key field %1 of %2 could not be saved")
                                          .arg(field.name.value_or(QString()), path.pathUrl.value_or(QString())));
            ++markedHere;
        }
        if (markedHere > 0)
            DeveloperLog::write(log, QStringLiteral("new menuPath.entityDefinition.formFields %1 : %2")
                                         .arg(path.pathUrl.value_or(QString()))
                                         .arg(*path.id));
        marked += markedHere;
    }
    transaction.commit();
    DeveloperLog::write(log, QStringLiteral("toltal count : %1").arg(keyed));
    return {keyed, marked};
}

// The parameters are taken by value so that the coroutine keeps its own copies. The body has no
// co_await, so it does not yield between steps, and errors reach whoever awaits the task.
QCoro::Task<EbsImport::ImportOutcome> EbsImport::createMenus(QString importFolder, QString keyFolder,
                                                             GenerationProgress::Sink progress, DeveloperLogSink log)
{
    // An empty sink is allowed and ignored; steps without a count report 0 of 0.
    auto tell = [&progress](const QString &step, int done = 0, int total = 0) {
        if (progress)
            progress(GenerationProgress{step, done, total});
    };
    ImportOutcome outcome;
    if (!QFileInfo(importFolder).isDir())
        throw GenerationError(QStringLiteral("The import folder %1 does not exist").arg(QDir::toNativeSeparators(importFolder)));
    // Loaded once, before the files, because groupOf goes through the same list for every table.
    QList<std::shared_ptr<NavigationGroup>> groups;
    for (auto &group : LocalDataRepository::getAllRecordsAsObjects<NavigationGroup>())
        groups.append(std::make_shared<NavigationGroup>(std::move(group)));
    const QFileInfoList entries = QDir(importFolder).entryInfoList(QDir::Files, QDir::Name);
    MenuPath::PathList paths;
    for (const QFileInfo &entry : entries) {
        // Reported before the file is read, so the number is of files finished: three files give
        // 0, 1 and 2 of 3.
        tell(QStringLiteral("Reading the table descriptions"), outcome.files, static_cast<int>(entries.size()));
        const Value tables = readJsonObject(entry.filePath(), "table-description");
        // "PO.tables.json" gives "PO".
        const QString prefix = entry.fileName().section(QLatin1Char('.'), 0, 0);
        paths += pathsOfFile(prefix, tables, groups, log);
        // Files with an unknown prefix are counted too, although they add no paths.
        ++outcome.files;
    }
    // Every file is read and checked before anything is written: a bad key file must not leave the
    // menu paths behind, or each retry would add another copy of them.
    tell(QStringLiteral("Reading the key files"));
    const QHash<QString, QStringList> keys = findPrimaryKeys(keyFolder, log);
    tell(QStringLiteral("Writing menu paths and form fields"));
    {
        Database &db = DbConnection::instance().database();
        // Inserting and marking share this transaction, and the commit comes after both, so an
        // error while marking also leaves the inserted paths uncommitted.
        Transaction transaction(db);
        const MetadataStatements::Written written = MetadataStatements::insertMenuPaths(db, paths, kEbsApplicationCode);
        outcome.paths = written.paths;
        outcome.fields = written.fields;
        tell(QStringLiteral("Marking the key fields"));
        const auto [keyed, marked] = updateMenuPathsWithPrimaryKeysForEbs(keys, log);
        outcome.keyedPaths = keyed;
        outcome.markedFields = marked;
        transaction.commit();
    }
    co_return outcome;
}
