#include "core/generation/metadata_statements.h"

#include "core/foundation/enum_text.h"
#include "core/metadata/menu_path_repository.h"

#include <QHash>

namespace {

const Value kNullText = Value("null");

Value text(const std::optional<QString> &t) { return t ? value::fromQString(*t) : kNullText; }
template <typename N>
Value number(const std::optional<N> &n)
{
    return n ? Value(static_cast<qint64>(*n)) : kNullText;
}
Value oneOrZero(const std::optional<qint64> &flag) { return Value(flag && *flag == 1 ? 1 : 0); }
Value trueOrFalse(const std::optional<bool> &flag) { return Value(flag.value_or(false) ? "true" : "false"); }

void appendPathRow(SqlParams &p, const MenuPath &m)
{
    p.push_back(text(m.pathUrl));
    p.push_back(value::fromQString(m.typeText()));
    p.push_back(text(m.applicationCode));
    p.push_back(text(m.pathCode));
    p.push_back(text(m.moduleName));
    p.push_back(text(m.moduleApi));
    p.push_back(text(m.parentPathUrl));
    p.push_back(text(m.parentPathCode));
    p.push_back(text(m.postPathCode));
    p.push_back(text(m.label));
    p.push_back(text(m.icon));
    p.push_back(text(m.description));
    p.push_back(text(m.instanceName));
    p.push_back(text(m.postUrl));
    p.push_back(text(m.defaultTrnx));
    p.push_back(text(m.resultDisplay));
    p.push_back(text(m.pathType));
    p.push_back(Value("")); // entity_definition: readers rebuild it from the row's own columns
    p.push_back(text(m.navigationGroup));
    p.push_back(oneOrZero(m.allowGet));
    p.push_back(oneOrZero(m.allowPost));
    p.push_back(oneOrZero(m.allowPatch));
    p.push_back(oneOrZero(m.allowDelete));
    p.push_back(oneOrZero(m.usePathFromDataToPost));
    p.push_back(oneOrZero(m.enableSingleFormSubmission));
    p.push_back(number(m.sequence));
    p.push_back(text(m.pathUrlAsChild));
    p.push_back(text(m.alternateHost));
    p.push_back(text(m.pathPreFix));
    p.push_back(text(m.beforeGet));
    p.push_back(text(m.afterGet));
    p.push_back(text(m.beforePatch));
    p.push_back(text(m.afterPatch));
    p.push_back(text(m.beforePost));
    p.push_back(text(m.afterPost));
    p.push_back(text(m.beforeDelete));
    p.push_back(text(m.afterDelete));
    p.push_back(text(m.restTableName));
    p.push_back(m.postPathCodes ? value::fromQString(value::dump(*m.postPathCodes)) : kNullText);
    p.push_back(oneOrZero(m.singleEntityForPost));
    p.push_back(oneOrZero(m.asChildShowInMain));
    p.push_back(text(m.printTemplateCode));
    p.push_back(kNullText); // cascade_patch, cascade_post, cascade_delete: generated paths hold none
    p.push_back(kNullText);
    p.push_back(kNullText);
    p.push_back(text(m.baseTableName));
    p.push_back(m.defaultDisplay ? value::fromQString(toFullText(*m.defaultDisplay)) : kNullText);
    p.push_back(text(m.dataSourcePathCode));
    p.push_back(text(m.dataSourceInstanceCode));
    p.push_back(text(m.dataSourcePathUrl));
}

void appendFieldRow(SqlParams &p, const MenuFormField &f)
{
    p.push_back(number(f.menuPathId));
    p.push_back(text(f.name));
    p.push_back(text(f.parentFieldName));
    p.push_back(text(f.applicationCode));
    p.push_back(text(f.label));
    p.push_back(text(f.title));
    p.push_back(text(f.fieldGroup));
    p.push_back(text(f.description));
    p.push_back(f.inputType ? value::fromQString(toFullText(*f.inputType)) : kNullText);
    p.push_back(text(f.defaultValue));
    p.push_back(number(f.maxLength));
    p.push_back(trueOrFalse(f.isReadonly));
    p.push_back(trueOrFalse(f.isHidden));
    p.push_back(trueOrFalse(f.isPrimaryKey));
    p.push_back(trueOrFalse(f.isIntransient));
    p.push_back(trueOrFalse(f.isForeignKey));
    p.push_back(text(f.fieldFormula));
    p.push_back(trueOrFalse(f.isReadonlyAfterInsert));
    p.push_back(trueOrFalse(f.isPrintable));
    p.push_back(trueOrFalse(f.isDisabled));
    p.push_back(text(f.validationFormula));
    p.push_back(text(f.javaScriptFunction));
    p.push_back(trueOrFalse(f.isNotSelectable));
    p.push_back(trueOrFalse(f.isUniqueKey));
    p.push_back(trueOrFalse(f.isRequired));
    p.push_back(trueOrFalse(f.isNotPosted));
    p.push_back(trueOrFalse(f.isPostedOnPatch));
    p.push_back(trueOrFalse(f.isNotCopied));
    p.push_back(trueOrFalse(f.isConfirmationRequired));
    p.push_back(trueOrFalse(f.isRequiredInSearch));
    p.push_back(text(f.buttonPath));
    p.push_back(kNullText); // button_function: code, never stored
    p.push_back(kNullText); // button_function_name: copies do not carry it
    p.push_back(text(f.sourceFieldName));
    p.push_back(text(f.selectPathCode));
    p.push_back(text(f.selectPathCodeFieldName));
    p.push_back(text(f.lovHrefPath));
    p.push_back(text(f.selectPathCodeFieldLabel));
    p.push_back(number(f.sequence));
    p.push_back(value::fromQString(MetadataStatements::mapText(f.selectList)));
    p.push_back(value::fromQString(MetadataStatements::mapText(f.selectOtherFieldMappings)));
    p.push_back(text(f.controlFieldStr));
    p.push_back(text(f.dbColumnName));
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

void run(Database &db, const MetadataStatements::Batch &batch)
{
    Statement statement(db, batch.sql.toStdString());
    statement.bindAll(batch.params);
    statement.run();
}

template <typename List, typename Make>
int inBatches(const List &items, Make make, Database &db, const std::function<void(int)> &done)
{
    int statements = 0;
    for (qsizetype start = 0; start < items.size(); start += MetadataStatements::kBatchRows) {
        run(db, make(items.mid(start, MetadataStatements::kBatchRows)));
        ++statements;
        if (done)
            done(static_cast<int>(std::min<qsizetype>(start + MetadataStatements::kBatchRows, items.size())));
    }
    return statements;
}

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

Batch menuPathInsert(const MenuPath::PathList &paths)
{
    Batch batch{insertText("menu_path", menuPathColumns(), paths.size()), {}};
    batch.params.reserve(static_cast<size_t>(paths.size() * menuPathColumns().size()));
    for (const auto &path : paths)
        appendPathRow(batch.params, *path);
    return batch;
}

Batch formFieldInsert(const MenuPath::FieldList &fields)
{
    Batch batch{insertText("menu_form_field", formFieldColumns(), fields.size()), {}};
    batch.params.reserve(static_cast<size_t>(fields.size() * formFieldColumns().size()));
    for (const auto &field : fields)
        appendFieldRow(batch.params, *field);
    return batch;
}

Written insertMenuPaths(Database &db, const MenuPath::PathList &given, const QString &applicationCode,
                        const std::function<void(int written, int total)> &progress)
{
    Written written;
    MenuPath::PathList paths;
    for (const auto &path : given) {
        if (path)
            paths.append(path);
    }
    int total = static_cast<int>(paths.size());
    for (const auto &path : paths) {
        if (path->entityDefinition && path->entityDefinition->formFields)
            total += static_cast<int>(path->entityDefinition->formFields->size());
    }
    auto tell = [&](int offset) {
        return [&, offset](int done) {
            if (progress)
                progress(offset + done, total);
        };
    };
    written.pathStatements = inBatches(paths, &menuPathInsert, db, tell(0));
    written.paths = static_cast<int>(paths.size());

    // The ids the rows were given: the last stored row of each code, address and application.
    QHash<QString, qint64> idOf;
    for (const Value &row : MenuPathRepository::applicationPathRows(db, applicationCode)) {
        auto textAt = [&](const char *key) {
            const Value *v = value::find(row, key);
            return v && v->is_string() ? value::toQString(*v) : QStringLiteral("\x1fnull");
        };
        const Value *id = value::find(row, "id");
        if (!id || !id->is_number_integer())
            continue;
        idOf.insert(textAt("path_code") + QChar(0x1e) + textAt("path_url") + QChar(0x1e) + textAt("application_code"),
                    id->get<qint64>());
    }

    MenuPath::FieldList all;
    for (const auto &path : paths) {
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
                all.append(copy);
            }
        }
        path->formFields = own;
    }
    written.fieldStatements = inBatches(all, &formFieldInsert, db, tell(written.paths));
    written.fields = static_cast<int>(all.size());
    return written;
}

} // namespace MetadataStatements
