#include "core/record/local_table_store.h"

#include "core/record/form_table_repository.h"

#include "core/db/column_value_fit.h"
#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/record/local_table_updates.h"
#include "core/db/db_error.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/loader/form_data_shaping.h"
#include "core/metadata/chart_definition.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition_service.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <QLoggingCategory>
#include <QSet>

#include <stdexcept>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcLocalTableStore, "pontum.form.localtable")

namespace {

// The tables whose records have a class of their own; every other table takes the generic road.
const QSet<QString> &recordClassTables()
{
    static const QSet<QString> tables{
        QStringLiteral("menu_path"), QStringLiteral("menu_form_field"), QStringLiteral("menu_form_field_v"),
        QStringLiteral("app_default"), QStringLiteral("rest_type"), QStringLiteral("related_actions"),
        QStringLiteral("app_instance"), QStringLiteral("user_favourite"), QStringLiteral("dashboard_tab"),
        QStringLiteral("user_dashboard"), QStringLiteral("saved_search_result"), QStringLiteral("navigation_group"),
        QStringLiteral("report_definition"), QStringLiteral("report_header"), QStringLiteral("report_line"),
        QStringLiteral("action_header"), QStringLiteral("action_assignment"), QStringLiteral("zandoro_application"),
        QStringLiteral("print_template"), QStringLiteral("chart_header"), QStringLiteral("chart_field"),
        QStringLiteral("message_box"), QStringLiteral("module_group"), QStringLiteral("module_group_assignment"),
        QStringLiteral("module"), QStringLiteral("tab_header"), QStringLiteral("tab_line"),
        QStringLiteral("list_of_value"), QStringLiteral("biz_test_case"), QStringLiteral("biz_test_param"),
        QStringLiteral("biz_test_header"), QStringLiteral("biz_test_validation"), QStringLiteral("biz_test_scenario"),
        QStringLiteral("pos_product"), QStringLiteral("chart_definition")};
    return tables;
}

bool tableExists(const QString &table)
{
    if (table.isEmpty())
        return false;
    DbConnection &connection = DbConnection::instance();
    return connection.schema().hasTable(connection.database(), table);
}

// Puts a definition naming exactly `table` on the document while the generic row access runs,
// so it reads the table of the store's one rule and not its own reading of the path.
class TableDefinitionScope {
public:
    TableDefinitionScope(FormHeader &document, const QString &table) : m_document(document), m_saved(document.entityDefinition)
    {
        m_document.entityDefinition = std::make_shared<EntityDefinition>(table, std::nullopt, EntityType::local);
    }
    ~TableDefinitionScope() { m_document.entityDefinition = m_saved; }
    TableDefinitionScope(const TableDefinitionScope &) = delete;
    TableDefinitionScope &operator=(const TableDefinitionScope &) = delete;

private:
    FormHeader &m_document;
    std::shared_ptr<EntityDefinition> m_saved;
};

// A refused or failed write; its text is what the user is told.
class LocalSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isUsableId(const Value *id)
{
    if (!id || id->is_null())
        return false;
    const std::optional<qint64> number = CommonUtils::getInt(*id);
    return number && *number > 0 && CommonUtils::isNumeric(*id);
}

bool isChanged(const FormHeader &document)
{
    if (document.changedData && document.changedData->is_object() && !document.changedData->empty())
        return true;
    if (document.formFields) {
        for (const auto &field : *document.formFields) {
            if (field && document.fieldTexts->isChanged(*field))
                return true;
        }
    }
    return false;
}

// The row reduced to the element names of the definition, then the user's changes laid over the
// entries it kept.
Value reducedRow(const Value &row, const EntityDefinition *definition, const Value *changedData)
{
    const QStringList names = metadata::getEntityElementNames(definition);
    Value reduced = Value::object();
    if (row.is_object()) {
        for (const auto &[key, v] : row.items()) {
            if (names.contains(fromStd(key)))
                reduced[key] = v;
        }
    }
    if (changedData && changedData->is_object()) {
        for (const auto &[key, v] : changedData->items()) {
            if (reduced.contains(key))
                reduced[key] = v;
        }
    }
    return reduced;
}

// A new record's form leaves an untyped field out of formData, while a table's derived values (a
// code taken from the name) are worked out only where both columns are present. For that step the
// form's untyped fields are present as empty; those still empty after it are taken out again, so
// the write leaves them to the table as before.
class UntypedFieldsScope {
public:
    explicit UntypedFieldsScope(FormHeader &document) : m_document(document)
    {
        if (document.formViewMode != FormViewMode::create || !document.formFields || !document.formData
            || !document.formData->is_object())
            return;
        for (const auto &field : *document.formFields) {
            if (!field || !field->name)
                continue;
            const std::string name = toStd(*field->name);
            if (!document.formData->contains(name)) {
                (*document.formData)[name] = nullptr;
                m_added.push_back(name);
            }
        }
    }
    ~UntypedFieldsScope()
    {
        Value *formData = m_document.formData.get();
        if (!formData || !formData->is_object())
            return;
        for (const std::string &name : m_added)
            if (formData->contains(name) && (*formData)[name].is_null())
                formData->erase(name);
    }
    UntypedFieldsScope(const UntypedFieldsScope &) = delete;
    UntypedFieldsScope &operator=(const UntypedFieldsScope &) = delete;

private:
    FormHeader &m_document;
    std::vector<std::string> m_added;
};

// The label a user knows a column by: its field's label, else the column's own name.
QString fieldLabelOf(const FormHeader &document, const QString &column)
{
    if (document.formFields) {
        for (const auto &field : *document.formFields) {
            if (!field)
                continue;
            const bool named = field->name && field->name->compare(column, Qt::CaseInsensitive) == 0;
            const bool stored = field->dbColumnName && field->dbColumnName->compare(column, Qt::CaseInsensitive) == 0;
            if ((named || stored) && field->label && !field->label->trimmed().isEmpty())
                return field->label->trimmed();
        }
    }
    return column;
}

// Columns the save stamps itself (DbRepository::updateTrackingFields): what the row holds there is
// not what is written.
bool isStampedColumn(const QString &column)
{
    static const QSet<QString> stamped{QStringLiteral("created_by"), QStringLiteral("creation_date"),
                                       QStringLiteral("last_update_date"), QStringLiteral("last_updated_by")};
    return stamped.contains(column.toLower());
}

// Why `v` cannot be written to the column, finishing a sentence that starts with the field's
// label; absent when it can. A number column takes no word ("abc12x": SQLite would keep it as
// text, and the number column would hold a word from then on), and a column that requires a value
// takes no NULL, nor, when it holds numbers, an empty text (asked only of an entry that is
// `written` under that column's name).
std::optional<QString> columnRefusal(DbConnection &connection, const QString &table, const QString &column,
                                     const QString &type, const Value &v, bool written)
{
    const ColumnValueFit::Kind kind = ColumnValueFit::kindOf(type);
    const bool empty = v.is_null() || (v.is_string() && value::toQString(v).trimmed().isEmpty());
    const bool number = kind != ColumnValueFit::Kind::text && kind != ColumnValueFit::Kind::blob;
    if (written && empty && (v.is_null() || number) && !isStampedColumn(column)
        && connection.schema().refusesNull(connection.database(), table, column))
        return QStringLiteral("needs a value: it cannot be saved empty");
    if (const std::optional<QString> takes = ColumnValueFit::refusal(kind, v))
        return QStringLiteral("takes %1 only: \"%2\" cannot be saved").arg(*takes, value::toQString(v).left(60));
    return std::nullopt;
}

// The check of every row a save of `table` writes, as it will be written: a value its column
// cannot hold refuses the save before anything is written, naming the field and, where the row is
// one of several, its line.
FormTableRepository::RowCheck columnCheck(const QString &table, std::optional<QString> place = std::nullopt)
{
    return [table, place](const Value &row, const FormHeader &fields, std::optional<std::size_t> line) {
        if (!row.is_object())
            return;
        DbConnection &connection = DbConnection::instance();
        for (const auto &[key, v] : row.items()) {
            QString column = fromStd(key);
            std::optional<QString> type = connection.schema().declaredType(connection.database(), table, column);
            // Only an entry named as its column is written (DbRepository::saveFormRow); a record
            // class may carry a column under its camel-case name as well, held to its type.
            const bool written = type.has_value();
            if (!type) {
                column = StringExtension::camelToSnake(column);
                type = connection.schema().declaredType(connection.database(), table, column);
            }
            if (!type)
                continue;
            const std::optional<QString> why = columnRefusal(connection, table, column, *type, v, written);
            if (!why)
                continue;
            QString where;
            if (line)
                where = QStringLiteral("Line %1: ").arg(*line + 1);
            else if (place)
                where = *place + QStringLiteral(": ");
            throw FormTableRepository::RowRefused(
                QStringLiteral("%1%2 %3. Nothing was saved.").arg(where, fieldLabelOf(fields, column), *why).toStdString());
        }
    };
}

// Writes one document's record (or its "items" rows) and puts the row access's answer into its
// formData. Throws LocalSaveError when the row was refused or the database failed. Answers the
// text of a failed chart-data update: the record is written all the same, but reported.
std::optional<QString> saveTheLocalFormHeader(FormHeader &document, const std::optional<QString> &place = std::nullopt)
{
    const QString path = document.entityDefinition ? document.entityDefinition->entityPath.value_or(QString()) : QString();
    qCDebug(lcLocalTableStore).noquote() << "data to be saved in FormHeaderRepositoryLocal  formHeader.entityDefinition.entityPath : "
                                         << path;
    if (!document.entityDefinition)
        throw std::invalid_argument("a local document without entity definition cannot be saved");
    const bool create = document.formViewMode == FormViewMode::create;
    FormHeaderRepositoryLocal::updateBooleanValues(document);

    const QString table = FormHeaderRepositoryLocal::tableNameOf(document.entityDefinition->entityPath);
    if (!tableExists(table))
        throw LocalSaveError(QStringLiteral("There is no table %1 in the local database.").arg(table).toStdString());
    const std::optional<QString> recordClass = FormHeaderRepositoryLocal::recordClassOf(table);
    if (!document.formData)
        document.formData = std::make_shared<Value>(Value::object());
    std::optional<QString> warning;

    if (table == QLatin1String("menu_path") && document.formData->is_object()) {
        document.formData->erase("EntityFormFieldAction");
    } else if (table == QLatin1String("app_instance")) {
        UntypedFieldsScope untyped(document);
        FormLocalUpdates::updateFieldValuesForAppInstance(document);
    } else if (table == QLatin1String("dashboard_tab")) {
        UntypedFieldsScope untyped(document);
        FormLocalUpdates::updateFieldValuesForDashboardTab(document);
    } else if (table == QLatin1String("navigation_group")) {
        UntypedFieldsScope untyped(document);
        FormLocalUpdates::updateFieldValuesForNavigationGroup(document);
    } else if (table == QLatin1String("chart_definition")) {
        try {
            FormLocalUpdates::updateFieldValuesForChartDefinition(document);
            document.status = FormHeaderStatus::updated;
        } catch (const std::exception &e) {
            document.status = FormHeaderStatus::updateFailed;
            warning = QString::fromStdString(e.what());
            qCDebug(lcLocalTableStore).noquote() << "Error in updateFieldValuesForChartDefinition : " << e.what();
        }
        // Whatever the update did, the column takes the chart data's text, never an object.
        if (document.formData->is_object() && document.formData->contains("chart_data")) {
            Value &chartData = (*document.formData)["chart_data"];
            if (chartData.is_object())
                chartData = toStd(ChartData::fromValue(chartData).chartForDb());
        }
    }

    const FormTableRepository::RowCheck check = columnCheck(table, place);
    std::optional<Value> answer;
    if (recordClass) {
        answer = FormTableRepository::saveWithFormHeaderOfClass(*recordClass, document, create, check);
    } else {
        TableDefinitionScope scope(document, table);
        answer = FormTableRepository::newSaveWithFormHeader(document, create, check);
    }
    if (!answer)
        throw LocalSaveError("The record could not be saved in the local database.");
    if (const Value *error = value::find(*answer, "error"))
        throw LocalSaveError(value::toQString(*error).toStdString());
    if (const Value *items = value::find(*answer, "items"); items && items->is_array()) {
        for (const Value &row : *items) {
            if (const Value *error = value::find(row, "error"))
                throw LocalSaveError(value::toQString(*error).toStdString());
        }
    }
    document.formData = std::make_shared<Value>(std::move(*answer));
    return warning;
}

// A column of a tab's rows that holds a value of the parent record: the tab's address reads
// "table?q=column={{key}}" (a chart's fields name the chart's id).
struct ParentLink {
    std::string column;
    std::string parentKey;
};

std::vector<ParentLink> parentLinksOf(const FormHeader &tab)
{
    std::vector<ParentLink> links;
    const QString address = tab.entityDefinition ? tab.entityDefinition->entityPath.value_or(QString()) : QString();
    try {
        for (const FormDataShaping::LinkCondition &condition : FormDataShaping::parseLocalLink(address).conditions) {
            const QString value = condition.value.trimmed();
            if (value.startsWith(QLatin1String("{{")) && value.endsWith(QLatin1String("}}")))
                links.push_back({toStd(condition.column.trimmed()), toStd(value.mid(2, value.size() - 4).trimmed())});
        }
    } catch (const std::invalid_argument &) {
        // An address without such conditions links nothing.
    }
    return links;
}

// One document to write, the columns it takes from the parent, and what to give back when the
// save is undone.
struct PendingWrite {
    std::shared_ptr<FormHeader> document;
    std::shared_ptr<Value> valuesBefore;
    std::optional<FormViewMode> modeBefore;
    std::vector<ParentLink> parentLinks;
    // Where the user finds the row, for a refusal ("Line 2 of Lines"); absent for the record itself.
    std::optional<QString> place;
};

// A tab's row belongs to the parent it is saved with: a row added to a new parent had no parent
// key yet (its column stayed empty, which the table refuses), and a copied row had it set to -1.
void linkToParent(PendingWrite &write, const FormHeader &parent)
{
    if (write.parentLinks.empty() || !parent.formData || !write.document->formData
        || !write.document->formData->is_object())
        return;
    for (const ParentLink &link : write.parentLinks) {
        const Value *key = value::find(*parent.formData, link.parentKey);
        if (key && !key->is_null() && StringExtension::isNotNull(value::toQString(*key)))
            (*write.document->formData)[link.column] = *key;
    }
}

// The name a user knows a tab by, from its key ("menu_path__menu_form_field": "Menu Form Field").
QString tabLabelOf(const QString &tabKey)
{
    return foundation::getCapitalWords(FormHeaderRepositoryLocal::tableNameOf(tabKey)).trimmed();
}

std::shared_ptr<Value> copyOf(const std::shared_ptr<Value> &values)
{
    return values ? std::make_shared<Value>(*values) : nullptr;
}

PendingWrite pendingFirst(const std::shared_ptr<FormHeader> &document)
{
    return {document, copyOf(document->formData), document->formViewMode};
}


// The child documents to write, in the order of the tabs and, within a tab, of its lines.
// Each is remembered as it was before it was reduced to its columns, so a failed save gives the
// user's rows back whole.
std::vector<PendingWrite> collectChildWrites(const FormHeader &parent)
{
    std::vector<PendingWrite> collected;
    if (!parent.childForms)
        return collected;
    for (const auto &[tabKey, child] : *parent.childForms) {
        if (!child)
            continue;
        if (child->formLines && !child->formLines->empty()) {
            int lineNumber = 0;
            for (const std::shared_ptr<FormHeader> &line : *child->formLines) {
                ++lineNumber;
                if (!line)
                    continue;
                if (line->formViewMode != FormViewMode::create && line->formData) {
                    if (const Value *mark = value::find(*line->formData, "qvIsNewElement");
                        mark && value::toQString(*mark) == QLatin1String("true"))
                        line->formViewMode = FormViewMode::create;
                }
                if (!isChanged(*line))
                    continue;
                collected.push_back(pendingFirst(line));
                collected.back().parentLinks = parentLinksOf(*child);
                collected.back().place = QStringLiteral("Line %1 of %2").arg(lineNumber).arg(tabLabelOf(tabKey));
                if (line->entityDefinition && line->entityDefinition->formFields
                    && !line->entityDefinition->formFields->isEmpty() && line->formData) {
                    line->formData = std::make_shared<Value>(
                        reducedRow(*line->formData, line->entityDefinition.get(), line->changedData.get()));
                }
                if (!line->entityDefinition)
                    line->entityDefinition = std::make_shared<EntityDefinition>();
                line->entityDefinition->entityPath = tabKey;
            }
            continue;
        }
        const Value *items = child->formData ? value::find(*child->formData, "items") : nullptr;
        if (!items || !items->is_array() || items->empty() || !(*items)[0].is_object() || !isChanged(*child))
            continue;
        collected.push_back(pendingFirst(child));
        collected.back().parentLinks = parentLinksOf(*child);
        collected.back().place = tabLabelOf(tabKey);
        child->formData = std::make_shared<Value>(reducedRow((*items)[0], child->entityDefinition.get(), child->changedData.get()));
        if (!child->entityDefinition)
            child->entityDefinition = std::make_shared<EntityDefinition>();
        child->entityDefinition->entityPath = tabKey;
    }
    return collected;
}

// Writes the documents in order inside one transaction. On failure every document gets back the
// values and mode it had before, and the error goes up.
std::optional<QString> writeAll(const FormHeader &parent, std::vector<PendingWrite> &writes)
{
    std::optional<QString> warning;
    Transaction tx(DbConnection::instance().database());
    try {
        for (PendingWrite &write : writes) {
            // After the parent's own write, which gives a new parent its id.
            linkToParent(write, parent);
            if (std::optional<QString> w = saveTheLocalFormHeader(*write.document, write.place); w && !warning)
                warning = std::move(w);
        }
        tx.commit();
    } catch (...) {
        for (PendingWrite &write : writes) {
            write.document->formData = write.valuesBefore;
            write.document->formViewMode = write.modeBefore;
        }
        throw;
    }
    for (const PendingWrite &write : writes) {
        if (write.document->entityDefinition)
            CacheState::tableChanged(FormHeaderRepositoryLocal::tableNameOf(write.document->entityDefinition->entityPath));
    }
    // Inserted rows are records from now on: a second save updates them.
    for (PendingWrite &write : writes) {
        if (write.document->formViewMode == FormViewMode::create && write.document->formData
            && isUsableId(value::find(*write.document->formData, "id")))
            write.document->formViewMode = FormViewMode::update;
    }
    return warning;
}


// Runs the writes; a refused row or failed database becomes the document's failed status.
void runWrites(FormHeader &document, std::vector<PendingWrite> &writes)
{
    try {
        if (const std::optional<QString> warning = writeAll(document, writes)) {
            document.status = FormHeaderStatus::updateFailed;
            document.statusMessage = QStringLiteral("Saved, but the chart data could not be read: ") + *warning;
        } else {
            document.status = FormHeaderStatus::updated;
            document.statusMessage.reset();
        }
    } catch (const LocalSaveError &e) {
        qCWarning(lcLocalTableStore).noquote() << "local save failed:" << e.what();
        document.status = FormHeaderStatus::updateFailed;
        document.statusMessage = QString::fromStdString(e.what());
    } catch (const FormTableRepository::RowRefused &e) {
        qCWarning(lcLocalTableStore).noquote() << "local save refused:" << e.what();
        document.status = FormHeaderStatus::updateFailed;
        document.statusMessage = QString::fromStdString(e.what());
    } catch (const DbError &e) {
        qCWarning(lcLocalTableStore).noquote() << "local save failed:" << e.what();
        document.status = FormHeaderStatus::updateFailed;
        document.statusMessage = QString::fromStdString(e.what());
    }
}

// Lays the edited texts of the document's fields over formData.
void gatherEditedValues(FormHeader &document)
{
    if (!document.formFields || document.formFields->empty())
        return;
    if (document.formLines && !document.formLines->empty())
        return; // the lines carry their own values into their rows
    if (!document.formData)
        document.formData = std::make_shared<Value>(Value::object());
    Value &formData = *document.formData;
    if (const Value *items = value::find(formData, "items"); items && items->is_array()) {
        if (items->empty())
            throw LocalSaveError("There is no record to save.");
        Value row = (*items)[0].is_object() ? (*items)[0] : Value::object();
        for (const auto &field : *document.formFields) {
            if (field && document.fieldTexts->isChanged(*field) && field->name)
                row[toStd(*field->name)] = toStd(document.fieldTexts->text(*field));
        }
        document.formData = std::make_shared<Value>(std::move(row));
        return;
    }
    for (const auto &field : *document.formFields) {
        if (field && document.fieldTexts->isChanged(*field) && field->name)
            formData[toStd(*field->name)] = toStd(document.fieldTexts->text(*field));
    }
}

} // namespace

QString FormHeaderRepositoryLocal::tableNameOf(const std::optional<QString> &entityPath)
{
    if (!entityPath)
        return {};
    QString table = *entityPath;
    if (const qsizetype query = table.indexOf(QLatin1Char('?')); query >= 0)
        table = table.left(query);
    if (const qsizetype last = table.lastIndexOf(QStringLiteral("__")); last >= 0)
        table = table.mid(last + 2);
    return table.trimmed();
}

std::optional<QString> FormHeaderRepositoryLocal::recordClassOf(const QString &tableName)
{
    if (!recordClassTables().contains(tableName))
        return std::nullopt;
    return StringExtension::snakeToPascalCase(tableName);
}

void FormHeaderRepositoryLocal::updateBooleanValues(FormHeader &document)
{
    if (!document.formFields || !document.formData || !document.formData->is_object())
        return;
    Value &formData = *document.formData;
    for (const auto &field : *document.formFields) {
        if (!field || !field->name || !field->inputType)
            continue;
        if (*field->inputType != InputType::checkBox && *field->inputType != InputType::switchField)
            continue;
        const std::string key = toStd(*field->name);
        if (!formData.contains(key) || formData[key].is_null())
            continue;
        const QString text = value::toQString(formData[key]);
        formData[key] = text == QLatin1String("true") || text == QLatin1String("1") ? 1 : 0;
    }
}

std::shared_ptr<FormHeader> FormHeaderRepositoryLocal::saveLocalEntity(const std::shared_ptr<FormHeader> &document)
{
    if (!document)
        throw std::invalid_argument("no document to save");
    if (!document->entityDefinition)
        throw std::invalid_argument("a local document without entity definition cannot be saved");
    try {
        gatherEditedValues(*document);
    } catch (const LocalSaveError &e) {
        document->status = FormHeaderStatus::updateFailed;
        document->statusMessage = QString::fromStdString(e.what());
        return document;
    }
    std::vector<PendingWrite> writes{pendingFirst(document)};
    // The children are collected (and reduced to their columns) before anything is written.
    for (PendingWrite &child : collectChildWrites(*document))
        writes.push_back(std::move(child));
    qCDebug(lcLocalTableStore).noquote()
        << "data to be saved in FormHeaderRepositoryLocal saveLocalEntityChild formHeader.entityDefinition.entityPath : "
        << document->entityDefinition->entityPath.value_or(QString());
    runWrites(*document, writes);
    return document;
}

bool FormHeaderRepositoryLocal::savesInSlices(const FormHeader &document)
{
    if (!document.entityDefinition || !document.formData || (document.childForms && !document.childForms->empty()))
        return false;
    const Value *items = value::find(*document.formData, "items");
    if (!items || !items->is_array() || items->size() <= kLinesSavedAtOnce)
        return false;
    const QString table = tableNameOf(document.entityDefinition->entityPath);
    static const QSet<QString> withRulesOfTheirOwn{QStringLiteral("menu_path"), QStringLiteral("app_instance"),
                                                   QStringLiteral("dashboard_tab"), QStringLiteral("navigation_group"),
                                                   QStringLiteral("chart_definition")};
    return !withRulesOfTheirOwn.contains(table);
}

QCoro::Task<std::shared_ptr<FormHeader>> FormHeaderRepositoryLocal::saveLocalLinesInSlices(std::shared_ptr<FormHeader> document)
{
    if (!document || !document->entityDefinition)
        throw std::invalid_argument("a local document without entity definition cannot be saved");
    std::optional<QString> failure;
    try {
        const bool create = document->formViewMode == FormViewMode::create;
        updateBooleanValues(*document);
        const QString table = tableNameOf(document->entityDefinition->entityPath);
        if (!tableExists(table))
            throw LocalSaveError(QStringLiteral("There is no table %1 in the local database.").arg(table).toStdString());
        DbRepository repository;
        if (const std::optional<QString> recordClass = recordClassOf(table))
            repository.initEntity(*recordClass);
        else
            repository.bindToTable(table, QStringLiteral("id"));
        // Every row is held against its columns, as it will be written, before any is written.
        auto saving = FormTableRepository::saveLinesInSlices(repository, document, create, columnCheck(table));
        Value answer = co_await std::move(saving);
        if (const Value *error = value::find(answer, "error"))
            throw LocalSaveError(value::toQString(*error).toStdString());
        if (const Value *items = value::find(answer, "items"); items && items->is_array())
            for (const Value &row : *items)
                if (const Value *error = value::find(row, "error"))
                    throw LocalSaveError(value::toQString(*error).toStdString());
        document->formData = std::make_shared<Value>(std::move(answer));
        CacheState::tableChanged(table);
        document->status = FormHeaderStatus::updated;
        document->statusMessage.reset();
    } catch (const LocalSaveError &e) {
        failure = QString::fromStdString(e.what());
    } catch (const FormTableRepository::RowRefused &e) {
        failure = QString::fromStdString(e.what());
    } catch (const DbError &e) {
        failure = QString::fromStdString(e.what());
    } catch (const std::exception &e) {
        qCWarning(lcLocalTableStore).noquote() << "local save failed:" << e.what();
        failure = QStringLiteral("The record could not be saved in the local database.");
    }
    if (failure) {
        qCWarning(lcLocalTableStore).noquote() << "local save failed:" << *failure;
        document->status = FormHeaderStatus::updateFailed;
        document->statusMessage = *failure;
    }
    co_return document;
}

std::shared_ptr<FormHeader> FormHeaderRepositoryLocal::saveLocalEntityChild(const std::shared_ptr<FormHeader> &document)
{
    if (!document)
        throw std::invalid_argument("no document to save");
    std::vector<PendingWrite> writes = collectChildWrites(*document);
    if (!writes.empty())
        runWrites(*document, writes);
    return document;
}

Value FormHeaderRepositoryLocal::findLocalEntity(const std::shared_ptr<FormHeader> &document)
{
    if (!document || !document->entityDefinition)
        return Value::object();
    const QString table = tableNameOf(document->entityDefinition->entityPath);
    if (!tableExists(table)) {
        qCDebug(lcLocalTableStore).noquote() << "no local table for" << table;
        return Value::object();
    }
    if (!document->formData || document->formData->is_null())
        return Value::object();
    const Value &formData = *document->formData;
    const std::optional<QString> recordClass = recordClassOf(table);
    if (!recordClass)
        return LocalDataRepository::newFindObjectByData(formData, table);
    if (table != QLatin1String("menu_path"))
        return LocalDataRepository::findObjectByDataOfClass(*recordClass, formData);

    Value answer = Value::object();
    try {
        const Value found = LocalDataRepository::findObjectByData<MenuPath>(formData);
        if (!found.is_object())
            return answer;
        for (const auto &[key, v] : found.items())
            answer[key] = v;
        if (const Value *id = value::find(found, "id"); id && !id->is_null()) {
            if (const std::optional<qint64> number = CommonUtils::getInt(*id)) {
                if (const std::optional<MenuPath> path = LocalDataRepository::findEntityById<MenuPath>(*number)) {
                    // The bulk field actions of the path; not a column, removed before a write.
                    answer["EntityFormFieldAction"] = Value{{"tabName", "Field Actions"}, {"menuPathId", *number}};
                }
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcLocalTableStore).noquote() << "Error at findLocalEntity for menu_path : " << e.what();
    }
    return answer;
}

bool FormHeaderRepositoryLocal::namesStoredRecord(const std::shared_ptr<FormHeader> &document)
{
    if (!document || !document->entityDefinition || !document->formData)
        return false;
    return isUsableId(value::find(*document->formData, "id"))
        && tableExists(tableNameOf(document->entityDefinition->entityPath));
}

std::optional<bool> FormHeaderRepositoryLocal::deleteLocalEntity(const std::shared_ptr<FormHeader> &document)
{
    if (!document || !document->entityDefinition)
        throw std::invalid_argument("a local document without entity definition cannot be deleted");
    const QString table = tableNameOf(document->entityDefinition->entityPath);
    if (!tableExists(table)) {
        qCWarning(lcLocalTableStore).noquote() << "no local table for" << table;
        return std::nullopt;
    }
    const Value formData = document->formData ? *document->formData : Value::object();
    if (!isUsableId(value::find(formData, "id")))
        return false;
    CacheState::tableChanged(table);
    if (const std::optional<QString> recordClass = recordClassOf(table))
        return LocalDataRepository::deleteEntityOfClass(*recordClass, formData);
    TableDefinitionScope scope(*document, table);
    return FormTableRepository::newDeleteEntity(*document);
}
