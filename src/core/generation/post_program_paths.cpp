/*
 * Copies stored menu paths under new codes and saves them with their form fields, in two
 * independent passes. createPostPaths takes its originals from the working list and re-reads their
 * fields from the database. The program pass is split: readPrograms awaits the programs and their
 * parameters, and writeProgramPaths then turns that result into paths without suspending. Both
 * passes save a path first, because savedId yields the id that storeFields writes into the field
 * copies. A save that gives no id leaves its path uncounted and its fields unstored, whereas a
 * failing field insert throws out of the pass.
 */
#include "core/generation/post_program_paths.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/metadata_statements.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPostProgramPaths, "pontum.generation.postpaths")

namespace {

// Saves the path and takes its id from the returned row. Absent when there is no row, the row is
// not an object, or its id is missing or not a whole number; callers store fields only when an id
// came back.
std::optional<qint64> savedId(const MenuPath &path)
{
    const std::optional<Value> row = LocalDataRepository::save(path, true);
    if (!row || !row->is_object())
        return std::nullopt;
    const Value *id = value::find(*row, "id");
    if (!id)
        return std::nullopt;
    if (id->is_number_integer())
        return id->get<qint64>();
    // The id may also arrive as text: "42" gives 42, while "abc" fails the conversion and counts
    // as no id.
    bool ok = false;
    const qint64 n = value::toQString(*id).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Stores copies of `fields` under the path `id`, in one bound insert.
int storeFields(const QList<std::shared_ptr<MenuFormField>> &fields, qint64 id)
{
    MenuPath::FieldList copies;
    for (const auto &f : fields) {
        if (!f)
            continue;
        // The new path id goes into a copy, so the caller's field objects keep the path they
        // belonged to.
        auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*f));
        copy->menuPathId = id;
        copies.append(copy);
    }
    // With nothing to insert no statement is built; a path without fields is a normal case, such
    // as a program without parameters.
    if (copies.isEmpty())
        return 0;
    const MetadataStatements::Batch batch = MetadataStatements::formFieldInsert(copies);
    DbConnection::instance().executeOrThrow(batch.sql, batch.params);
    return static_cast<int>(copies.size());
}

// Reads the fields by the path's id, so it needs the original path and not a copy whose id was
// reset. A read that gives nothing looks the same as a path without fields.
QList<std::shared_ptr<MenuFormField>> storedFields(const MenuPath &path)
{
    QList<std::shared_ptr<MenuFormField>> out;
    for (MenuFormField &f : MenuPathRepository::getMenuFields(path.id).value_or(std::vector<MenuFormField>{}))
        out.append(std::make_shared<MenuFormField>(std::move(f)));
    return out;
}

// Locks a field of a target path by substrings of its lower-cased name. The keep words are tested
// first and win: "transactionQuantity" stays editable although it contains "transaction".
void lockTargetField(MenuFormField &field)
{
    const QString name = field.name.value_or(QString()).toLower();
    for (const char *keep : {"quantity", "qty", "type", "date"}) {
        if (name.contains(QLatin1String(keep)))
            return;
    }
    // "fromOrgId" is locked, but "toOrgId" and "toInvOrgId" do not count as org fields. The
    // exclusion covers only this test: a name with "toorg" that also contains "item" is still
    // locked.
    const bool org = name.contains(QLatin1String("org")) && !name.contains(QLatin1String("toorg"))
        && !name.contains(QLatin1String("toinv"));
    if (org || name.contains(QLatin1String("item")) || name.contains(QLatin1String("transaction"))) {
        field.isReadonly = true;
        field.isDisabled = true;
    }
}

} // namespace

namespace PostProgramPaths {

std::vector<PostPathRule> getPrjPostPaths()
{
    return {{QStringLiteral("PrjProjectActivityResTv"),
             {QStringLiteral("hr_apply_resource"), QStringLiteral("hr_reverse_resource")},
             QStringLiteral("HrResourceTransactionEv")}};
}

Outcome createPostPaths(const MenuPath::PathList &working)
{
    Outcome outcome;
    if (working.isEmpty())
        return outcome;
    for (const PostPathRule &rule : getPrjPostPaths()) {
        // Each rule uses only the first source path and the first target path that match, and the
        // walk ends once both are found. The flags are set before saving, so a save without an id
        // is not retried on a later path with the same address.
        bool sourceDone = false;
        bool targetDone = false;
        for (const auto &path : working) {
            if (sourceDone && targetDone)
                break;
            if (!path || StringExtension::isNotNull(path->postPathCode.value_or(QString())))
                continue;
            const QString url = path->pathUrl.value_or(QString());
            if (url == rule.sourcePath && !sourceDone) {
                sourceDone = true;
                MenuPath copy = MenuPath::withCopy(*path);
                copy.id.reset();
                const auto fields = storedFields(*path);
                // The codes are joined twice: "hr_apply_resource_hr_reverse_resource" becomes the
                // path code, and the comma-separated form becomes the post code.
                copy.pathCode = rule.postCodes.join(QLatin1Char('_'));
                copy.parentPathCode = copy.pathCode;
                copy.postUrl = rule.targetPath;
                copy.postPathCode = rule.postCodes.join(QLatin1Char(','));
                copy.allowPost = 1;
                copy.navigationGroup = QStringLiteral("TRANSACTIONS");
                if (const auto id = savedId(copy)) {
                    ++outcome.paths;
                    outcome.fields += storeFields(fields, *id);
                }
            }
            if (url == rule.targetPath && !targetDone) {
                targetDone = true;
                // The target gets one path per post code, so the present rule gives two here and,
                // with the source copy, three in all when every save returns an id.
                for (const QString &code : rule.postCodes) {
                    MenuPath copy = MenuPath::withCopy(*path);
                    copy.id.reset();
                    QList<std::shared_ptr<MenuFormField>> fields;
                    for (const auto &f : storedFields(*path)) {
                        auto changed = std::make_shared<MenuFormField>(MenuFormField::withCopy(*f));
                        lockTargetField(*changed);
                        fields.append(changed);
                    }
                    copy.pathCode = code;
                    copy.parentPathCode = code;
                    copy.allowPost = 1;
                    copy.navigationGroup = QStringLiteral("TRANSACTIONS");
                    copy.sequence = -1;
                    if (const auto id = savedId(copy)) {
                        ++outcome.paths;
                        outcome.fields += storeFields(fields, *id);
                    }
                }
            }
        }
    }
    return outcome;
}

// Builds the form field of one parameter. Missing and null keys leave label, description and
// default value absent instead of empty.
MenuFormField parameterField(const Value &p)
{
    auto text = [&p](const char *key) -> std::optional<QString> {
        const Value *v = value::find(p, key);
        if (!v || v->is_null())
            return std::nullopt;
        return value::toQString(*v);
    };
    // Only the first letter is lowered: "OrgId" becomes "orgId".
    QString name = text("paramName").value_or(QString());
    if (!name.isEmpty())
        name = name.left(1).toLower() + name.mid(1);
    MenuFormField field(name);
    field.label = text("paramDescription");
    field.description = text("hints");
    field.defaultValue = text("defaultValue");
    field.inputType = InputType::text;
    bool number = false;
    // Text that is not a whole int, including empty text, gives 10; " 20 " is trimmed and gives
    // 20.
    const int sequence = text("sequence").value_or(QString()).trimmed().toInt(&number);
    field.sequence = number ? sequence : 10;
    return field;
}

namespace {

struct Templates {
    MenuPath header;
    MenuPath line;
};

// Finds the two stored paths that the program paths are copied from, taking the first hit of each
// lookup. Both are needed, so one missing template leaves the pass with nothing to write.
std::optional<Templates> programTemplates()
{
    const std::vector<MenuPath> headers = MenuPathRepository::find(MenuPathQuery::byUrl(QStringLiteral("SysProgramHeaderV")));
    const std::vector<MenuPath> lines = MenuPathRepository::find(MenuPathQuery{
        MenuPathQuery::Condition::like(MenuPathQuery::Column::pathUrl, Value("SysProgramLineSubmissionV%"))});
    if (headers.empty() || lines.empty())
        return std::nullopt;
    return Templates{headers.front(), lines.front()};
}

QString textOf(const Value &program, const char *key)
{
    return program.contains(key) ? value::toQString(program[key]) : QString();
}

} // namespace

// The arguments are taken by value so that they live in the coroutine across its suspensions. An
// absent result means no templates or no answer; an empty list means the answer held no program
// objects.
QCoro::Task<std::optional<std::vector<Program>>> readPrograms(QString basePath, RecordsReader read)
{
    std::optional<std::vector<Program>> out;
    // Checked before the first request, since programs could not be written without the templates.
    if (!programTemplates())
        co_return out;
    auto reading = read(basePath + QStringLiteral("/SysProgramHeaderV"));
    const std::optional<std::vector<Value>> programs = co_await std::move(reading);
    if (!programs)
        co_return out;
    std::vector<Program> read_;
    for (const Value &program : *programs) {
        if (!program.is_object())
            continue;
        const QString headerId = textOf(program, "sysProgramHeaderId");
        auto fetching = read(basePath + QStringLiteral("/SysProgramLineSubmissionV(sysProgramHeaderId=") + headerId + QLatin1Char(')'));
        const std::optional<std::vector<Value>> params = co_await std::move(fetching);
        // A program whose parameters could not be read is kept with an empty list, so it still
        // gets both its paths, the second without fields.
        read_.push_back(Program{program, params.value_or(std::vector<Value>{})});
    }
    out = std::move(read_);
    co_return out;
}

Outcome writeProgramPaths(const std::vector<Program> &programs)
{
    Outcome outcome;
    // Looked up again rather than handed over from readPrograms, so templates that are gone by now
    // end the pass before any write.
    const std::optional<Templates> templates = programTemplates();
    if (!templates)
        return outcome;
    const MenuPath &header = templates->header;
    const MenuPath &line = templates->line;
    for (const Program &entry : programs) {
        const Value &program = entry.program;
        const QString code = textOf(program, "programCode");
        const QString headerId = textOf(program, "sysProgramHeaderId");
        const QString headerUrl = header.pathUrl.value_or(QString());
        MenuPath request = MenuPath::withCopy(header);
        request.id.reset();
        request.pathCode = code;
        request.parentPathCode = code;
        request.enableSingleFormSubmission = 1;
        // The address names one program: with header id 42 it ends in "(sysProgramHeaderId=42)".
        // The parameter path below takes it as its parent address, so it must be set first.
        request.pathUrl = headerUrl + QStringLiteral("(sysProgramHeaderId=") + headerId + QLatin1Char(')');
        request.parentPathUrl = request.pathUrl;
        request.label = foundation::getCapitalWords(code);
        request.description = *request.label + QStringLiteral(" created from ") + headerUrl + QLatin1Char(' ');
        request.resultDisplay = QStringLiteral("LIST");
        request.pathType = QStringLiteral("DATA");
        if (request.entityDefinition) {
            // The definition is cloned before it is changed; edits through a pointer shared with
            // the template would carry over to the programs that follow.
            request.entityDefinition = std::make_shared<EntityDefinition>(*request.entityDefinition);
            request.entityDefinition->resultDisplay = QStringLiteral("LIST");
            request.entityDefinition->pathType = QStringLiteral("DATA");
            request.entityDefinition->enableSingleFormSubmission = 1;
        }
        request.moduleName = QStringLiteral("ADMIN");
        request.navigationGroup = QStringLiteral("REQUEST");
        // Without an id the request path is just not counted, and the parameter path is still
        // written.
        if (savedId(request))
            ++outcome.paths;

        MenuPath parameters = MenuPath::withCopy(line);
        parameters.id.reset();
        parameters.allowGet = 0;
        parameters.allowPost = 1;
        parameters.allowPatch = 1;
        parameters.allowDelete = 0;
        // The braces are stored literally, so this address is the same for every program; the path
        // code and the parent address tell the parameter paths apart.
        parameters.pathUrl = QStringLiteral("SysProgramLineSubmissionV(sysProgramHeaderId={{sysProgramHeaderId}})");
        parameters.pathCode = code + QStringLiteral("_Parameters");
        parameters.parentPathUrl = request.pathUrl;
        parameters.parentPathCode = request.pathCode;
        parameters.pathType = QStringLiteral("ONLY_FORM");
        if (parameters.entityDefinition) {
            // Cloned for the same reason as the request's definition, and given the same
            // permissions and type as the path itself so that the two agree.
            parameters.entityDefinition = std::make_shared<EntityDefinition>(*parameters.entityDefinition);
            parameters.entityDefinition->allowGet = 0;
            parameters.entityDefinition->allowPost = 1;
            parameters.entityDefinition->allowPatch = 1;
            parameters.entityDefinition->allowDelete = 0;
            parameters.entityDefinition->pathType = QStringLiteral("ONLY_FORM");
        }

        QList<std::shared_ptr<MenuFormField>> fields;
        // The fields are built before the save so that the warning below can tell how many were
        // dropped. Entries that are not objects are skipped.
        for (const Value &p : entry.parameters) {
            if (p.is_object())
                fields.append(std::make_shared<MenuFormField>(parameterField(p)));
        }
        const std::optional<qint64> id = savedId(parameters);
        if (!id) {
            // Fields without their path would point nowhere.
            qCWarning(lcPostProgramPaths) << "the parameter path of" << code << "was not saved; its"
                                          << fields.size() << "fields are not stored";
            continue;
        }
        ++outcome.paths;
        outcome.fields += storeFields(fields, *id);
    }
    return outcome;
}

} // namespace PostProgramPaths
