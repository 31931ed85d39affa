#include "core/metadata/initial_database.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/local_schema.h"
#include "core/db/search_indexes.h"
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
    // An id names another row (pos_store_id, pos_order_header_id): its field is the id itself,
    // whatever prefix it shares with the flags.
    if (column.type != QLatin1String("INTEGER") || column.name.endsWith(QLatin1String("_id")))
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
        {QStringLiteral("pos_order_header"), QStringLiteral("receipt")},
        {QStringLiteral("pos_order_line"), QStringLiteral("list_alt")},
        {QStringLiteral("pos_shift_data"), QStringLiteral("schedule")},
        {QStringLiteral("biz_test_case"), QStringLiteral("science")},
        {QStringLiteral("biz_test_param"), QStringLiteral("tune")},
        {QStringLiteral("biz_test_header"), QStringLiteral("fact_check")},
        {QStringLiteral("biz_test_validation"), QStringLiteral("rule")},
        {QStringLiteral("biz_test_scenario"), QStringLiteral("account_tree")},
    };
    return icons;
}

// Writes one menu entry over a local table and one form field per column of the table.
class LocalTableMenuWriter
{
public:
    explicit LocalTableMenuWriter(Database &db)
        : m_db(db)
        , m_path(db, "INSERT INTO menu_path (path_url, type, application_code, path_code, module_name, module_api, "
                     "label, description, instance_name, allow_get, allow_post, allow_patch, allow_delete, sequence, "
                     "rest_table_name, base_table_name, icon, default_display, parent_path_url, parent_path_code) "
                     "VALUES (?1, 'local', ?6, ?7, ?8, 'Local', ?2, ?3, 'LOCAL', 1, 1, 1, 1, ?4, ?10, ?11, ?5, ?9, ?12, ?13)")
        , m_field(db, "INSERT INTO menu_form_field (menu_path_id, name, application_code, label, title, input_type, "
                      "is_readonly, is_hidden, is_primary_key, is_required, is_not_posted, sequence, db_column_name) "
                      "VALUES (?1, ?2, ?8, ?3, ?3, ?4, ?5, 0, ?9, ?6, ?9, ?7, ?2)")
    {
    }

    struct Entry {
        const TableSchema *table = nullptr;
        QString applicationCode;
        QString pathCode;
        QString moduleName;
        QString label;
        QString description;
        QString icon;
        int sequence = 0;
        std::optional<QString> defaultDisplay;
        // The entry's address; the table's name when not given. A tab of another table's form
        // reads its rows through an address that names its parent's key.
        std::optional<QString> pathUrl;
        // Set on a tab's entry only: a tab is found by its table name when it has one, so the
        // entry of a tab is found by its own code.
        bool namesRestTable = true;
        std::optional<QString> parentPathUrl;
        std::optional<QString> parentPathCode;
        // Columns the user does not type: the save fills them from the parent record, through the
        // tab's address. Shown read-only and not asked for.
        QStringList linkedColumns;
    };

    void write(const Entry &entry)
    {
        const QString textInput = MenuFormFieldIntegrator::getInputTypeAsString(InputType::textField);
        const QString switchInput = MenuFormFieldIntegrator::getInputTypeAsString(InputType::switchField);
        const auto optionalText = [](const std::optional<QString> &text) { return text ? value::fromQString(*text) : Value(); };
        const Value table = value::fromQString(entry.table->tableName);
        m_path.bindAll({value::fromQString(entry.pathUrl.value_or(entry.table->tableName)), value::fromQString(entry.label),
                        value::fromQString(entry.description), Value(entry.sequence), value::fromQString(entry.icon),
                        value::fromQString(entry.applicationCode), value::fromQString(entry.pathCode),
                        value::fromQString(entry.moduleName), optionalText(entry.defaultDisplay),
                        entry.namesRestTable ? table : Value(), table, optionalText(entry.parentPathUrl),
                        optionalText(entry.parentPathCode)});
        m_path.run();
        m_path.reset();
        const qint64 pathId = m_db.lastInsertRowId();
        int fieldSequence = 0;
        for (const ColumnDefinition &column : entry.table->columns) {
            const bool isKey = column.primaryKey;
            const bool linked = entry.linkedColumns.contains(column.name);
            m_field.bindAll({Value(pathId), value::fromQString(column.name), value::fromQString(foundation::getCapitalWords(column.name)),
                             value::fromQString(isFlagColumn(column) ? switchInput : textInput), Value(isKey || linked ? 1 : 0),
                             Value(column.notNull && !isKey && !linked ? 1 : 0), Value(QString::number(fieldSequence += 10).toStdString()),
                             value::fromQString(entry.applicationCode), Value(isKey ? 1 : 0)});
            m_field.run();
            m_field.reset();
        }
    }

private:
    Database &m_db;
    Statement m_path;
    Statement m_field;
};

const TableSchema &localTable(const char *name)
{
    for (const TableSchema &table : LocalSchema::tables()) {
        if (table.tableName == QLatin1String(name))
            return table;
    }
    throw DbError(QStringLiteral("the local schema has no table %1").arg(QLatin1String(name)));
}

// The local tables whose form has a tab of another table's rows: a chart's label and value
// columns are rows of chart_field that name the chart. Such a parent is its own parent, as the
// top entries of a back end's menus are, so that its tabs are found as the entries beside it.
const QString kChartHeader = QStringLiteral("chart_header");
const QString kChartFieldsTabCode = QStringLiteral("chart_header__chart_field");

bool isParentOfATab(const QString &tableName)
{
    return tableName == kChartHeader;
}

// The "Field" tab of a chart's form: the chart's own chart_field rows, linked by its id. Not
// offered in the module's menus (sequence 9999): it opens only inside a chart's form.
LocalTableMenuWriter::Entry chartFieldsTab()
{
    return {.table = &localTable("chart_field"),
            .applicationCode = QStringLiteral("Local"),
            .pathCode = kChartFieldsTabCode,
            .moduleName = QStringLiteral("LOCAL_ADMIN"),
            .label = QStringLiteral("Chart Fields"),
            .description = QStringLiteral("The label (FIELD) and value (VALUE) columns of a chart"),
            .icon = InitialDatabase::iconOfLocalTable(QStringLiteral("chart_field")),
            .sequence = 9999,
            .pathUrl = QStringLiteral("chart_field?q=chart_definition_id={{id}}"),
            .namesRestTable = false,
            .parentPathUrl = kChartHeader,
            .parentPathCode = kChartHeader,
            .linkedColumns = {QStringLiteral("chart_definition_id")}};
}

// One menu entry per local table and one form field per column, so that the configuration can
// be opened and edited in the app's own forms from the first start.
void writeLocalMenus(Database &db)
{
    LocalTableMenuWriter writer(db);
    int pathSequence = 0;
    for (const TableSchema &table : LocalSchema::tables()) {
        const QString label = foundation::getCapitalWords(table.tableName);
        const std::optional<QString> ownParent =
            isParentOfATab(table.tableName) ? std::optional<QString>(table.tableName) : std::nullopt;
        writer.write({.table = &table,
                      .applicationCode = QStringLiteral("Local"),
                      .pathCode = table.tableName,
                      .moduleName = QStringLiteral("LOCAL_ADMIN"),
                      .label = label,
                      .description = label.trimmed() + QStringLiteral(" (local table)"),
                      .icon = InitialDatabase::iconOfLocalTable(table.tableName),
                      .sequence = pathSequence += 10,
                      // A stored test case opens on the screen that runs it.
                      .defaultDisplay = table.tableName == QLatin1String("biz_test_case")
                          ? std::optional<QString>(QStringLiteral("testCase"))
                          : std::nullopt,
                      .parentPathUrl = ownParent,
                      .parentPathCode = ownParent});
    }
    writer.write(chartFieldsTab());
}

// The sample instance (id 0) of the sample application: once the application is installed, a new
// user signs in to it without any server and reaches its dashboard. Its data stays on this device,
// and it has no credentials of its own.
void writeSampleInstance(Database &db)
{
    db.exec("INSERT INTO app_instance (id, type, instance_name, instance_code, rest_type_code, sequence, description, "
            "host_name, authorization_type, application_code) "
            "VALUES (0, 'local', 'Sample', 'SAMPLE', '', 0, 'Sample instance: its data stays on this device', '', "
            "'noAuth', ?1)",
            {Value(InitialDatabase::kSampleApplicationCode)});
    // Its dashboard: one configuration tab whose buttons open the local tables and their menus.
    db.exec("INSERT INTO module_group (group_name, group_code, module_group_type, type, description, icon) "
            "VALUES ('Configuration', 'LOCAL_CONFIG', 'CONFIG', 'local', 'The configuration tables of this device', "
            "'settings')");
    // The sample application's tab, whose module holds the menus the application installs.
    db.exec("INSERT INTO module_group (group_name, group_code, module_group_type, type, description, icon) "
            "VALUES ('Sample', 'SAMPLE_APP', 'OTH', 'local', 'The menus of the sample application', 'science')");
    db.exec("INSERT INTO module (module_name, module_code, module_type, description, icon) "
            "VALUES ('Sample', 'SAMPLE', 'OTH', 'Products and messages of the sample application', 'inventory_2')");
    db.exec("INSERT INTO module_group_assignment (module_group_id, module_code, group_code) "
            "SELECT id, 'SAMPLE', 'SAMPLE_APP' FROM module_group WHERE group_code = 'SAMPLE_APP'");
    InitialDatabase::writeApplications(db);
}

// A small shop's products, so the point of sale of the sample application has something to sell
// without an ERP: four categories, prices as the ERP sends them (text).
void writeSampleProducts(Database &db)
{
    Statement product(db, "INSERT INTO pos_product (mdm_category_id, category_name, item_number, item_description, "
                          "uom_code, list_price, pos_enabled, created_by, creation_date, last_updated_by, last_update_date) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 'UnKnown', ?7, 'UnKnown', ?7)");
    const struct {
        int category;
        const char *categoryName, *item, *description, *uom, *price;
    } rows[] = {
        {1, "Coffee", "COF-ESP", "Espresso", "Ea", "2.20"},
        {1, "Coffee", "COF-CAP", "Cappuccino", "Ea", "3.10"},
        {1, "Coffee", "COF-LAT", "Caffe latte", "Ea", "3.40"},
        {1, "Coffee", "COF-BEA", "Coffee beans, 250 g", "Pk", "7.95"},
        {2, "Bakery", "BAK-CRO", "Croissant", "Ea", "1.80"},
        {2, "Bakery", "BAK-MUF", "Blueberry muffin", "Ea", "2.40"},
        {2, "Bakery", "BAK-BRD", "Sourdough bread", "Ea", "4.50"},
        {3, "Drinks", "DRK-WAT", "Still water, 0.5 l", "Bt", "1.10"},
        {3, "Drinks", "DRK-OJ", "Orange juice, 0.3 l", "Bt", "2.90"},
        {3, "Drinks", "DRK-TEA", "Green tea", "Ea", "2.10"},
        {4, "Fruit", "FRU-APL", "Apple", "Kg", "2.99"},
        {4, "Fruit", "FRU-BAN", "Bananas", "Kg", "1.49"},
    };
    const QString now = localTimestampText();
    for (const auto &row : rows) {
        product.bindAll({Value(row.category), Value(row.categoryName), Value(row.item), Value(row.description), Value(row.uom),
                         Value(row.price), value::fromQString(now)});
        product.run();
        product.reset();
    }
}

// A chart of the sample products, so a new user sees a chart drawn from a local table: the list
// prices added up per category, on the sample application's tab and module screen.
void writeSampleChart(Database &db)
{
    db.exec("INSERT INTO chart_header (chart_name, chart_code, chart_type, path_url, path_code, application_code, module_name, "
            "description, show_in_dashboard, show_in_navigator, sequence) VALUES ('Prices by category', 'SAMPLE_PRICES', 'Pie', "
            "'pos_product', 'SAMPLE_PRODUCTS', ?1, 'SAMPLE', 'The list prices of the sample products per category', 1, 1, 10)",
            {Value(InitialDatabase::kSampleApplicationCode)});
    const qint64 chart = db.lastInsertRowId();
    db.exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'category_name', 'FIELD')",
            {Value(chart)});
    db.exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'list_price', 'VALUE')",
            {Value(chart)});
}

} // namespace

// The installable applications. Only the sample application's standard configuration ships with
// the app; the others load theirs from the configuration files of their vendor's set.
void InitialDatabase::writeApplications(Database &db)
{
    Statement application(db, "INSERT INTO zandoro_application (name, code, description, type, is_installed, icon) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    const struct {
        const char *name, *code, *description, *type;
        int installed;
        const char *icon;
    } rows[] = {
        {"Local Configuration", "Local", "The configuration tables of this device. Always installed.", "local", 1, "storage"},
        {"Sample Application", InitialDatabase::kSampleApplicationCode, "Products and messages kept on this device: try the app without a server.",
         "local", 0, "science"},
        {"Oracle Cloud Applications", "OracleCloud", "Oracle Cloud Applications over REST", "oracleCloud", 0, "cloud"},
        {"SAP S/4HANA Cloud", "SapHanaCloud", "SAP S/4HANA Cloud over OData", "sapHanaCloud", 0, "cloud_queue"},
        {"Oracle E-Business Suite", "OracleEBS", "Oracle E-Business Suite over REST", "oracleEBS", 0, "business"},
        {"Dynamics 365 Finance and Operations", "MsDynamics", "Microsoft Dynamics 365 Finance and Operations over OData",
         "msDynamics", 0, "account_balance"},
        {"Dynamics 365 Business Central", "MsDynamicsBusiness", "Microsoft Dynamics 365 Business Central over OData",
         "msDynamicsBusiness", 0, "store"},
        {"Salesforce", "SalesForce", "Salesforce over REST", "salesForce", 0, "support_agent"},
        {"ServiceNow", "ServiceNow", "ServiceNow table API", "serviceNow", 0, "miscellaneous_services"},
        {"QuickBooks", "QuickBooks", "QuickBooks over REST", "quickBooks", 0, "receipt_long"},
    };
    for (const auto &row : rows) {
        application.bindAll({Value(row.name), Value(row.code), Value(row.description), Value(row.type), Value(row.installed),
                             Value(row.icon)});
        application.run();
        application.reset();
    }
}

namespace InitialDatabase {

void writeSampleMenus(Database &db)
{
    LocalTableMenuWriter writer(db);
    const QString code = QString::fromLatin1(kSampleApplicationCode);
    writer.write({.table = &localTable("pos_product"),
                  .applicationCode = code,
                  .pathCode = QStringLiteral("SAMPLE_PRODUCTS"),
                  .moduleName = QStringLiteral("SAMPLE"),
                  .label = QStringLiteral("Products"),
                  .description = QStringLiteral("The products of the sample application"),
                  .icon = QStringLiteral("inventory_2"),
                  .sequence = 10});
    writer.write({.table = &localTable("message_box"),
                  .applicationCode = code,
                  .pathCode = QStringLiteral("SAMPLE_MESSAGES"),
                  .moduleName = QStringLiteral("SAMPLE"),
                  .label = QStringLiteral("Messages"),
                  .description = QStringLiteral("The messages of the sample application"),
                  .icon = QStringLiteral("message"),
                  .sequence = 20});
}

void addChartFieldsTab(Database &db)
{
    Statement present(db, "SELECT 1 FROM menu_path WHERE type = 'local' AND path_code = ?1");
    present.bindAll({value::fromQString(kChartFieldsTabCode)});
    if (!present.allRows().empty())
        return;
    // The chart table's entry becomes its own parent only where it names none: a parent the user
    // gave it is kept, column by column.
    Statement chartEntry(db, "UPDATE menu_path SET "
                             "parent_path_url = CASE WHEN parent_path_url IS NULL OR parent_path_url IN ('', 'null') "
                             "THEN ?1 ELSE parent_path_url END, "
                             "parent_path_code = CASE WHEN parent_path_code IS NULL OR parent_path_code IN ('', 'null') "
                             "THEN ?1 ELSE parent_path_code END "
                             "WHERE type = 'local' AND path_code = ?1 AND path_url = ?1");
    chartEntry.bindAll({value::fromQString(kChartHeader)});
    chartEntry.run();
    LocalTableMenuWriter(db).write(chartFieldsTab());
}

void upgradeLocalMenus(Database &db, int storedVersion)
{
    // Version 13: a chart's form has the tab of its label and value columns.
    if (storedVersion < 13)
        addChartFieldsTab(db);
}

void installVersionUpgrade()
{
    DbConnection::setVersionUpgrade(&upgradeLocalMenus);
}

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
    // The look-up indexes come with the file: made at the first start, they cost it a write.
    SearchIndexes::indexConfigurationLookups(db);
    if (contents == Contents::shipped) {
        writeSampleInstance(db);
        writeSampleProducts(db);
        writeSampleChart(db);
    }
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
