#include "core/metadata/initial_database.h"

#include "core/db/database.h"
#include "core/db/db_error.h"
#include "core/db/local_schema.h"
#include "core/db/timestamp_text.h"
#include "core/foundation/gzip_codec.h"

#include "core/foundation/capital_words.h"
#include "core/metadata/menu_form_field.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {

bool isFlagColumn(const ColumnDefinition &column)
{
    if (column.type != QLatin1String("INTEGER"))
        return false;
    for (const char *prefix : {"is_", "allow_", "show_", "cascade_", "enable_", "use_", "single_", "as_child_", "fetched_", "pos_", "ecommerce_"}) {
        if (column.name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return column.name.endsWith(QLatin1String("_flag")) || column.name == QLatin1String("primary_cb");
}

// The icon of each local table's menu entry: a name of the icon set that says what the table holds.
const QHash<QString, QString> &localTableIcons()
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("app_instance"), QStringLiteral("dns")},
        {QStringLiteral("menu_path"), QStringLiteral("menu")},
        {QStringLiteral("menu_form_field"), QStringLiteral("text_fields")},
        {QStringLiteral("menu_form_field_v"), QStringLiteral("view_list")},
        {QStringLiteral("module"), QStringLiteral("view_module")},
        {QStringLiteral("module_group"), QStringLiteral("workspaces")},
        {QStringLiteral("module_group_assignment"), QStringLiteral("assignment_ind")},
        {QStringLiteral("navigation_group"), QStringLiteral("label_important")},
        {QStringLiteral("tab_header"), QStringLiteral("tab")},
        {QStringLiteral("tab_line"), QStringLiteral("view_day")},
        {QStringLiteral("dashboard_tab"), QStringLiteral("space_dashboard")},
        {QStringLiteral("user_dashboard"), QStringLiteral("dashboard_customize")},
        {QStringLiteral("saved_search_result"), QStringLiteral("saved_search")},
        {QStringLiteral("user_favourite"), QStringLiteral("favorite")},
        {QStringLiteral("message_box"), QStringLiteral("message")},
        {QStringLiteral("app_default"), QStringLiteral("featured_play_list")},
        {QStringLiteral("rest_type"), QStringLiteral("api")},
        {QStringLiteral("list_of_value"), QStringLiteral("list")},
        {QStringLiteral("action_header"), QStringLiteral("bolt")},
        {QStringLiteral("action_assignment"), QStringLiteral("assignment")},
        {QStringLiteral("zandoro_application"), QStringLiteral("apps")},
        {QStringLiteral("chart_definition"), QStringLiteral("multiline_chart")},
        {QStringLiteral("chart_header"), QStringLiteral("insert_chart")},
        {QStringLiteral("chart_field"), QStringLiteral("bar_chart")},
        {QStringLiteral("report_definition"), QStringLiteral("summarize")},
        {QStringLiteral("report_header"), QStringLiteral("assessment")},
        {QStringLiteral("report_line"), QStringLiteral("description")},
        {QStringLiteral("print_template"), QStringLiteral("print")},
        {QStringLiteral("pos_product"), QStringLiteral("point_of_sale")},
        {QStringLiteral("biz_test_case"), QStringLiteral("science")},
        {QStringLiteral("biz_test_param"), QStringLiteral("tune")},
        {QStringLiteral("biz_test_header"), QStringLiteral("fact_check")},
        {QStringLiteral("biz_test_validation"), QStringLiteral("rule")},
        {QStringLiteral("biz_test_scenario"), QStringLiteral("account_tree")},
    };
    return icons;
}

// One menu entry per local table and one form field per column, so that the configuration can
// be opened and edited in the app's own forms from the first start.
void writeLocalMenus(Database &db)
{
    Statement path(db, "INSERT INTO menu_path (path_url, type, application_code, path_code, module_name, module_api, "
                       "label, description, instance_name, allow_get, allow_post, allow_patch, allow_delete, sequence, "
                       "rest_table_name, base_table_name, icon) "
                       "VALUES (?1, 'local', 'Local', ?1, 'LOCAL_ADMIN', 'Local', ?2, ?3, 'LOCAL', 1, 1, 1, 1, ?4, ?1, ?1, ?5)");
    Statement field(db, "INSERT INTO menu_form_field (menu_path_id, name, application_code, label, title, input_type, "
                        "is_readonly, is_hidden, is_primary_key, is_required, is_not_posted, sequence, db_column_name) "
                        "VALUES (?1, ?2, 'Local', ?3, ?3, ?4, ?5, 0, ?5, ?6, ?5, ?7, ?2)");
    const QString textInput = MenuFormFieldIntegrator::getInputTypeAsString(InputType::textField);
    const QString switchInput = MenuFormFieldIntegrator::getInputTypeAsString(InputType::switchField);
    int pathSequence = 0;
    for (const TableSchema &table : LocalSchema::tables()) {
        const QString label = foundation::getCapitalWords(table.tableName);
        path.bindAll({value::fromQString(table.tableName), value::fromQString(label),
                      value::fromQString(label.trimmed() + QStringLiteral(" (local table)")), Value(pathSequence += 10),
                      value::fromQString(InitialDatabase::iconOfLocalTable(table.tableName))});
        path.run();
        path.reset();
        const qint64 pathId = db.lastInsertRowId();
        int fieldSequence = 0;
        for (const ColumnDefinition &column : table.columns) {
            const bool isKey = column.primaryKey;
            field.bindAll({Value(pathId), value::fromQString(column.name), value::fromQString(foundation::getCapitalWords(column.name)),
                           value::fromQString(isFlagColumn(column) ? switchInput : textInput), Value(isKey ? 1 : 0),
                           Value(column.notNull && !isKey ? 1 : 0), Value(QString::number(fieldSequence += 10).toStdString())});
            field.run();
            field.reset();
        }
    }
}

// The sample instance (id 0): a new user signs in to it without any server and reaches its
// dashboard. Its data stays on this device, and it has no credentials of its own.
void writeSampleInstance(Database &db)
{
    db.exec("INSERT INTO app_instance (id, type, instance_name, instance_code, rest_type_code, sequence, description, "
            "host_name, authorization_type, application_code) "
            "VALUES (0, 'local', 'Sample', 'SAMPLE', '', 0, 'Sample instance: its data stays on this device', '', "
            "'noAuth', 'Local')");
    // Its dashboard: one configuration tab whose buttons open the local tables and their menus.
    db.exec("INSERT INTO module_group (group_name, group_code, module_group_type, type, description, icon) "
            "VALUES ('Configuration', 'LOCAL_CONFIG', 'CONFIG', 'local', 'The configuration tables of this device', "
            "'settings')");
}

} // namespace

namespace InitialDatabase {

QString iconOfLocalTable(const QString &tableName)
{
    return localTableIcons().value(tableName, QStringLiteral("table_chart"));
}

void write(const QString &path, Contents contents)
{
    QFile::remove(path);
    Database db = Database::open(path, true);
    Transaction tx(db);
    for (const TableSchema &table : LocalSchema::tables())
        db.exec(table.createSql.toStdString());
    db.exec(LocalSchema::sysDbVersionCreateSql().toStdString());
    db.exec(LocalSchema::posTerminalCreateSql().toStdString());
    // The shipped file has the shipped schema, so it counts as up to date from the start.
    db.exec("INSERT INTO sys_db_version (version_number, version_date) VALUES (?1, ?2)",
            {Value(LocalSchema::kDefinitionVersion), value::fromQString(localTimestampText())});
    writeLocalMenus(db);
    if (contents == Contents::shipped)
        writeSampleInstance(db);
    tx.commit();
    db.setUserVersion(LocalSchema::kUserVersion);
}

QByteArray gzipped(Contents contents)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DbError(QStringLiteral("cannot create a temporary folder"));
    const QString path = dir.filePath(QStringLiteral("initial.db"));
    write(path, contents);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1").arg(path));
    return gzip::compress(file.readAll());
}

} // namespace InitialDatabase
