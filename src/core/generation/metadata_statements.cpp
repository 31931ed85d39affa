#include "core/generation/metadata_statements.h"

#include "core/foundation/enum_text.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/menu_path_repository.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where a row's values go: a parameter list (a batch as callers inspect it), or straight into the
// bindings of a prepared statement, which spares a Value per bound parameter on a large run.
struct ParamList {
    SqlParams &params;
    void text(const std::optional<QString> &t) { params.push_back(t ? value::fromQString(*t) : Value("null")); }
    void plain(const QString &t) { params.push_back(value::fromQString(t)); }
    void fixed(std::string_view t) { params.push_back(Value(std::string(t))); }
    void null() { params.push_back(Value("null")); }
    void integer(const std::optional<qint64> &n) { params.push_back(n ? Value(*n) : Value("null")); }
    void flagNumber(bool set) { params.push_back(Value(set ? 1 : 0)); }
    void flagText(bool set) { params.push_back(Value(set ? "true" : "false")); }
};

// Texts are bound where they lie (SQLite copies none of them): the UTF-8 of each text is kept in
// `kept` until the batch has run and its bindings are dropped, and the fixed words are literals.
struct BoundParams {
    Statement &statement;
    std::vector<QByteArray> &kept;
    int next = 1;
    void text(const std::optional<QString> &t)
    {
        if (t)
            plain(*t);
        else
            null();
    }
    void plain(const QString &t)
    {
        const QByteArray &utf8 = kept.emplace_back(t.toUtf8());
        statement.bindKeptText(next++, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
    // A text that lives as long as the program.
    void fixed(std::string_view t) { statement.bindKeptText(next++, t); }
    void null() { statement.bindKeptText(next++, "null"); }
    void integer(const std::optional<qint64> &n)
    {
        if (n)
            statement.bindInt64(next++, *n);
        else
            null();
    }
    void flagNumber(bool set) { statement.bindInt64(next++, set ? 1 : 0); }
    void flagText(bool set) { statement.bindKeptText(next++, set ? std::string_view("true") : std::string_view("false")); }
};

template <typename N>
std::optional<qint64> wide(const std::optional<N> &n)
{
    return n ? std::optional<qint64>(static_cast<qint64>(*n)) : std::nullopt;
}
bool oneOrZero(const std::optional<qint64> &flag) { return flag && *flag == 1; }

// The stored text of an input kind ("InputType.select"), made once per kind.
std::string_view inputKindText(InputType kind)
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const InputType k : allValues<InputType>())
            out.push_back(toFullText(k).toStdString());
        return out;
    }();
    return texts.at(static_cast<size_t>(kind));
}

template <typename Out>
void writePathRow(Out &p, const MenuPath &m)
{
    p.text(m.pathUrl);
    p.plain(m.typeText());
    p.text(m.applicationCode);
    p.text(m.pathCode);
    p.text(m.moduleName);
    p.text(m.moduleApi);
    p.text(m.parentPathUrl);
    p.text(m.parentPathCode);
    p.text(m.postPathCode);
    p.text(m.label);
    p.text(m.icon);
    p.text(m.description);
    p.text(m.instanceName);
    p.text(m.postUrl);
    p.text(m.defaultTrnx);
    p.text(m.resultDisplay);
    p.text(m.pathType);
    p.plain(QString()); // entity_definition: readers rebuild it from the row's own columns
    p.text(m.navigationGroup);
    p.flagNumber(oneOrZero(m.allowGet));
    p.flagNumber(oneOrZero(m.allowPost));
    p.flagNumber(oneOrZero(m.allowPatch));
    p.flagNumber(oneOrZero(m.allowDelete));
    p.flagNumber(oneOrZero(m.usePathFromDataToPost));
    p.flagNumber(oneOrZero(m.enableSingleFormSubmission));
    p.integer(wide(m.sequence));
    p.text(m.pathUrlAsChild);
    p.text(m.alternateHost);
    p.text(m.pathPreFix);
    p.text(m.beforeGet);
    p.text(m.afterGet);
    p.text(m.beforePatch);
    p.text(m.afterPatch);
    p.text(m.beforePost);
    p.text(m.afterPost);
    p.text(m.beforeDelete);
    p.text(m.afterDelete);
    p.text(m.restTableName);
    p.text(m.postPathCodes ? std::optional(value::dump(*m.postPathCodes)) : std::nullopt);
    p.flagNumber(oneOrZero(m.singleEntityForPost));
    p.flagNumber(oneOrZero(m.asChildShowInMain));
    p.text(m.printTemplateCode);
    p.null(); // cascade_patch, cascade_post, cascade_delete: generated paths hold none
    p.null();
    p.null();
    p.text(m.baseTableName);
    p.text(m.defaultDisplay ? std::optional(toFullText(*m.defaultDisplay)) : std::nullopt);
    p.text(m.dataSourcePathCode);
    p.text(m.dataSourceInstanceCode);
    p.text(m.dataSourcePathUrl);
}

template <typename Out>
void writeFieldRow(Out &p, const MenuFormField &f)
{
    const auto flag = [&p](const std::optional<bool> &set) { p.flagText(set.value_or(false)); };
    p.integer(wide(f.menuPathId));
    p.text(f.name);
    p.text(f.parentFieldName);
    p.text(f.applicationCode);
    p.text(f.label);
    p.text(f.title);
    p.text(f.fieldGroup);
    p.text(f.description);
    if (f.inputType)
        p.fixed(inputKindText(*f.inputType));
    else
        p.null();
    p.text(f.defaultValue);
    p.integer(wide(f.maxLength));
    flag(f.isReadonly);
    flag(f.isHidden);
    flag(f.isPrimaryKey);
    flag(f.isIntransient);
    flag(f.isForeignKey);
    p.text(f.fieldFormula);
    flag(f.isReadonlyAfterInsert);
    flag(f.isPrintable);
    flag(f.isDisabled);
    p.text(f.validationFormula);
    p.text(f.javaScriptFunction);
    flag(f.isNotSelectable);
    flag(f.isUniqueKey);
    flag(f.isRequired);
    flag(f.isNotPosted);
    flag(f.isPostedOnPatch);
    flag(f.isNotCopied);
    flag(f.isConfirmationRequired);
    flag(f.isRequiredInSearch);
    p.text(f.buttonPath);
    p.null(); // button_function: code, never stored
    p.null(); // button_function_name: copies do not carry it
    p.text(f.sourceFieldName);
    p.text(f.selectPathCode);
    p.text(f.selectPathCodeFieldName);
    p.text(f.lovHrefPath);
    p.text(f.selectPathCodeFieldLabel);
    p.integer(wide(f.sequence));
    p.plain(MetadataStatements::mapText(f.selectList));
    p.plain(MetadataStatements::mapText(f.selectOtherFieldMappings));
    p.text(f.controlFieldStr);
    p.text(f.dbColumnName);
}

// The input kind that the stored text of `kind` reads back as (searchField and text read as
// textField, an absent kind's "null" as whatever that text reads as).
InputType inputKindReadBack(const std::optional<InputType> &kind)
{
    static const QList<InputType> byKind = [] {
        QList<InputType> out;
        for (const InputType k : allValues<InputType>())
            out.append(MenuFormFieldIntegrator::getInputTypeFromString(toFullText(k)));
        return out;
    }();
    static const InputType ofNull = MenuFormFieldIntegrator::getInputTypeFromString(QStringLiteral("null"));
    return kind ? byKind.at(static_cast<qsizetype>(*kind)) : ofNull;
}

// A select map as its stored text reads back: a fresh copy of a map with entries, none otherwise.
std::shared_ptr<Value> mapReadBack(const std::shared_ptr<Value> &map)
{
    const QString text = MetadataStatements::mapText(map);
    if (!StringExtension::isNotNull(text))
        return nullptr;
    auto decoded = value::parse(text);
    return decoded && decoded->is_object() ? std::make_shared<Value>(std::move(*decoded)) : nullptr;
}

// The highest id of the stored field rows (0 for none).
qint64 maxFieldId(Database &db)
{
    Statement statement(db, "SELECT max(id) FROM menu_form_field");
    const Value m = statement.step() ? statement.column(0) : Value();
    return m.is_number_integer() ? m.get<qint64>() : 0;
}

// The id of the first of the `count` rows just inserted above `before`, when their ids are
// before+1 ... in insertion order. Ids are handed out rising (AUTOINCREMENT, or one past the
// largest), so when exactly `count` rows lie above `before` and they fill one unbroken run of ids,
// the k-th row inserted holds the k-th id of the run. Anything else (ids handed out at random once
// the largest id is taken, a trigger adding rows) answers absent.
std::optional<qint64> firstOfRun(Database &db, qint64 before, qsizetype count)
{
    if (count == 0 || before > std::numeric_limits<qint64>::max() - count)
        return std::nullopt;
    Statement statement(db, "SELECT count(*), min(id), max(id) FROM menu_form_field WHERE id > ?1");
    statement.bindInt64(1, before);
    if (!statement.step())
        return std::nullopt;
    const Value n = statement.column(0);
    const Value first = statement.column(1);
    const Value last = statement.column(2);
    if (!n.is_number_integer() || !first.is_number_integer() || !last.is_number_integer() || n.get<qint64>() != count
        || last.get<qint64>() - first.get<qint64>() + 1 != count)
        return std::nullopt;
    return first.get<qint64>();
}

QString insertText(const char *table, const QStringList &columns, qsizetype rows)
{
    QString row = QStringLiteral("(");
    row += QStringLiteral("?,").repeated(columns.size() - 1) + QStringLiteral("?)");
    QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (qsizetype i = 0; i < rows; ++i) {
        if (i)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

// Writes items in statements of at most kBatchRows rows, binding each row straight from its record,
// one statement per next(). Every full batch has the same text, so its statement is prepared once
// and run again.
template <typename List, typename Write>
class Batches
{
public:
    Batches(Database &db, const char *table, const QStringList &columns, const List &items, Write write,
            std::function<void(int)> done)
        : m_db(db), m_table(table), m_columns(columns), m_items(items), m_write(write), m_done(std::move(done))
    {
    }

    // Writes the next batch; false once every item is written.
    bool next()
    {
        if (m_start >= m_items.size())
            return false;
        const qsizetype rows = std::min<qsizetype>(MetadataStatements::kBatchRows, m_items.size() - m_start);
        std::unique_ptr<Statement> partial;
        if (rows == MetadataStatements::kBatchRows && !m_full)
            m_full = std::make_unique<Statement>(m_db, insertText(m_table, m_columns, rows).toStdString());
        if (rows != MetadataStatements::kBatchRows)
            partial = std::make_unique<Statement>(m_db, insertText(m_table, m_columns, rows).toStdString());
        Statement &statement = partial ? *partial : *m_full;
        m_kept.clear();
        m_kept.reserve(static_cast<size_t>(rows * m_columns.size()));
        BoundParams out{statement, m_kept};
        for (qsizetype i = m_start; i < m_start + rows; ++i)
            m_write(out, *m_items.at(i));
        statement.run();
        statement.reset();
        ++m_statements;
        m_start += rows;
        if (m_done)
            m_done(static_cast<int>(m_start));
        return m_start < m_items.size();
    }

    [[nodiscard]] int statements() const { return m_statements; }

private:
    Database &m_db;
    const char *m_table;
    const QStringList &m_columns;
    const List &m_items;
    Write m_write;
    std::function<void(int)> m_done;
    qsizetype m_start = 0;
    int m_statements = 0;
    // Declared before the statement: the bound texts outlive every binding, even when a run throws.
    std::vector<QByteArray> m_kept;
    std::unique_ptr<Statement> m_full;
};

using PathBatches = Batches<MenuPath::PathList, void (*)(BoundParams &, const MenuPath &)>;
using FieldBatches = Batches<MenuPath::FieldList, void (*)(BoundParams &, const MenuFormField &)>;

} // namespace

namespace MetadataStatements {

const QStringList &menuPathColumns()
{
    static const QStringList columns = QStringLiteral(
        "path_url,type,application_code,path_code,module_name,module_api,parent_path_url,parent_path_code,"
        "post_path_code,label,icon,description,instance_name,post_url,default_trnx,result_display,path_type,"
        "entity_definition,navigation_group,allow_get,allow_post,allow_patch,allow_delete,"
        "use_path_from_data_to_post,enable_single_form_submission,sequence,path_url_as_child,alternate_host,"
        "path_pre_fix,before_get,after_get,before_patch,after_patch,before_post,after_post,before_delete,"
        "after_delete,rest_table_name,post_path_codes,single_entity_for_post,as_child_show_in_main,"
        "print_template_code,cascade_patch,cascade_post,cascade_delete,base_table_name,default_display,"
        "data_source_path_code,data_source_instance_code,data_source_path_url").split(QLatin1Char(','));
    return columns;
}

const QStringList &formFieldColumns()
{
    static const QStringList columns = QStringLiteral(
        "menu_path_id,name,parent_field_name,application_code,label,title,field_group,description,input_type,"
        "default_value,max_length,is_readonly,is_hidden,is_primary_key,is_intransient,is_foreign_key,"
        "field_formula,is_readonly_after_insert,is_printable,is_disabled,validation_formula,java_script_function,"
        "is_not_selectable,is_unique_key,is_required,is_not_posted,is_posted_on_patch,is_not_copied,"
        "is_confirmation_required,is_required_in_search,button_path,button_function,button_function_name,"
        "source_field_name,select_path_code,select_path_code_field_name,lov_href_path,"
        "select_path_code_field_label,sequence,select_list,select_other_field_mappings,control_field,"
        "db_column_name").split(QLatin1Char(','));
    return columns;
}

QString mapText(const std::shared_ptr<Value> &map)
{
    if (!map || !map->is_object() || map->empty())
        return QStringLiteral("{}");
    return value::dump(*map);
}

Batch formFieldInsert(const MenuPath::FieldList &fields)
{
    Batch batch{insertText("menu_form_field", formFieldColumns(), fields.size()), {}};
    batch.params.reserve(static_cast<size_t>(fields.size() * formFieldColumns().size()));
    ParamList out{batch.params};
    for (const auto &field : fields)
        writeFieldRow(out, *field);
    return batch;
}

MenuFormField storedForm(const MenuFormField &written, qint64 id)
{
    // Keep in step with writeFieldRow and MenuFormField::fromMap: the generation's rules take
    // these instead of reading the rows back.
    static const QString null = QStringLiteral("null");
    const auto text = [](const std::optional<QString> &t) { return std::optional<QString>(t ? *t : null); };
    const auto flag = [](const std::optional<bool> &set) { return std::optional<bool>(set.value_or(false)); };
    MenuFormField f;
    f.id = id;
    f.menuPathId = written.menuPathId;
    f.name = text(written.name);
    f.parentFieldName = text(written.parentFieldName);
    f.applicationCode = text(written.applicationCode);
    f.label = text(written.label);
    f.title = text(written.title);
    f.fieldGroup = text(written.fieldGroup);
    f.description = text(written.description);
    f.inputType = inputKindReadBack(written.inputType);
    f.defaultValue = text(written.defaultValue);
    f.maxLength = written.maxLength;
    f.isReadonly = flag(written.isReadonly);
    f.isHidden = flag(written.isHidden);
    f.isPrimaryKey = flag(written.isPrimaryKey);
    f.isIntransient = flag(written.isIntransient);
    f.isForeignKey = flag(written.isForeignKey);
    f.fieldFormula = text(written.fieldFormula);
    f.isReadonlyAfterInsert = flag(written.isReadonlyAfterInsert);
    f.isPrintable = flag(written.isPrintable);
    f.isDisabled = flag(written.isDisabled);
    f.validationFormula = text(written.validationFormula);
    f.javaScriptFunction = text(written.javaScriptFunction);
    f.isNotSelectable = flag(written.isNotSelectable);
    f.isUniqueKey = flag(written.isUniqueKey);
    f.isRequired = flag(written.isRequired);
    f.isNotPosted = flag(written.isNotPosted);
    f.isPostedOnPatch = flag(written.isPostedOnPatch);
    f.isNotCopied = flag(written.isNotCopied);
    f.isConfirmationRequired = flag(written.isConfirmationRequired);
    f.isRequiredInSearch = flag(written.isRequiredInSearch);
    f.buttonPath = text(written.buttonPath);
    f.buttonFunctionName = null; // written as null
    f.sourceFieldName = text(written.sourceFieldName);
    f.selectPathCode = text(written.selectPathCode);
    f.selectPathCodeFieldName = text(written.selectPathCodeFieldName);
    f.lovHrefPath = text(written.lovHrefPath);
    f.selectPathCodeFieldLabel = text(written.selectPathCodeFieldLabel);
    f.sequence = written.sequence ? *written.sequence : 1000;
    f.selectList = mapReadBack(written.selectList);
    f.originalSelectList = f.selectList;
    f.selectOtherFieldMappings = mapReadBack(written.selectOtherFieldMappings);
    if (written.controlFieldStr && StringExtension::isNotNull(*written.controlFieldStr))
        f.controlField = std::make_shared<ControlField>(ControlField::fromString(value::fromQString(*written.controlFieldStr)));
    f.dbColumnName = text(written.dbColumnName);
    return f;
}

struct MenuPathWrite::State {
    Database &db;
    QString applicationCode;
    std::function<void(int written, int total)> progress;
    MenuPath::PathList paths;
    MenuPath::FieldList fields;
    int total = 0;
    Written written;
    std::optional<PathBatches> pathBatches;
    std::optional<FieldBatches> fieldBatches;
    QHash<QString, qint64> idOf;  // code, address and application -> id of the last such row
    qsizetype linked = 0;         // paths whose fields are linked so far
    enum class Stage { paths, ids, link, fields, done } stage = Stage::paths;

    std::function<void(int)> tell(int offset)
    {
        return [this, offset](int done) {
            if (progress)
                progress(offset + done, total);
        };
    }

    // The ids the rows were given: the last stored row of each code, address and application.
    // Only the columns that tell them apart are read (not the paths' large definitions).
    void readIds()
    {
        for (const Value &row : MenuPathRepository::applicationPathKeys(db, applicationCode)) {
            auto keyText = [&](const char *key) {
                return value::textAt(row, key).value_or(QStringLiteral("\x1fnull"));
            };
            const Value *id = value::find(row, "id");
            if (!id || !id->is_number_integer())
                continue;
            idOf.insert(keyText("path_code") + QChar(0x1e) + keyText("path_url") + QChar(0x1e) + keyText("application_code"),
                        id->get<qint64>());
        }
    }

    // Links the fields (copies) of the next few paths to the id their path's row was given;
    // false once every path is linked.
    bool linkFields()
    {
        const qsizetype end = std::min<qsizetype>(paths.size(), linked + kPathsPerLink);
        for (; linked < end; ++linked) {
            const auto &path = paths.at(linked);
            const auto key = path->pathCode.value_or(QStringLiteral("\x1fnull")) + QChar(0x1e)
                + path->pathUrl.value_or(QStringLiteral("\x1fnull")) + QChar(0x1e)
                + path->applicationCode.value_or(QStringLiteral("\x1fnull"));
            const auto found = idOf.constFind(key);
            if (found == idOf.constEnd() || *found < 1)
                continue;
            MenuPath::FieldList own;
            if (path->entityDefinition && path->entityDefinition->formFields) {
                for (const auto &field : *path->entityDefinition->formFields) {
                    if (!field)
                        continue;
                    auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
                    copy->menuPathId = *found;
                    own.append(copy);
                    fields.append(copy);
                }
            }
            path->formFields = own;
        }
        return linked < paths.size();
    }

    static constexpr qsizetype kPathsPerLink = 32;
};

MenuPathWrite::MenuPathWrite(Database &db, const MenuPath::PathList &given, QString applicationCode,
                             std::function<void(int written, int total)> progress)
    : m_state(std::make_unique<State>(State{db, std::move(applicationCode), std::move(progress), {}, {}, 0, {}, {}, {}, {}, 0}))
{
    State &s = *m_state;
    for (const auto &path : given) {
        if (path)
            s.paths.append(path);
    }
    s.total = static_cast<int>(s.paths.size());
    for (const auto &path : s.paths) {
        if (path->entityDefinition && path->entityDefinition->formFields)
            s.total += static_cast<int>(path->entityDefinition->formFields->size());
    }
    s.pathBatches.emplace(db, "menu_path", menuPathColumns(), s.paths, &writePathRow<BoundParams>, s.tell(0));
}

MenuPathWrite::~MenuPathWrite() = default;

bool MenuPathWrite::next()
{
    State &s = *m_state;
    switch (s.stage) {
    case State::Stage::paths:
        if (!s.pathBatches->next()) {
            s.written.pathStatements = s.pathBatches->statements();
            s.written.paths = static_cast<int>(s.paths.size());
            s.stage = State::Stage::ids;
        }
        return true;
    case State::Stage::ids:
        s.readIds();
        s.stage = State::Stage::link;
        return true;
    case State::Stage::link:
        if (s.linkFields())
            return true;
        s.written.fieldIdsBefore = maxFieldId(s.db);
        s.fieldBatches.emplace(s.db, "menu_form_field", formFieldColumns(), s.fields, &writeFieldRow<BoundParams>,
                               s.tell(s.written.paths));
        s.stage = State::Stage::fields;
        return true;
    case State::Stage::fields:
        if (!s.fieldBatches->next()) {
            s.written.fieldStatements = s.fieldBatches->statements();
            s.written.fields = static_cast<int>(s.fields.size());
            s.written.firstFieldId = firstOfRun(s.db, s.written.fieldIdsBefore, s.fields.size());
            s.written.writtenFields = std::move(s.fields);
            s.stage = State::Stage::done;
            return false;
        }
        return true;
    case State::Stage::done:
        return false;
    }
    return false;
}

Written MenuPathWrite::take()
{
    return std::move(m_state->written);
}

Written insertMenuPaths(Database &db, const MenuPath::PathList &paths, const QString &applicationCode,
                        const std::function<void(int written, int total)> &progress)
{
    MenuPathWrite write(db, paths, applicationCode, progress);
    while (write.next()) {
    }
    return write.take();
}

} // namespace MetadataStatements
