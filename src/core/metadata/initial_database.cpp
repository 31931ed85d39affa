#include "core/metadata/initial_database.h"

#include "core/db/database.h"
#include "core/db/db_error.h"
#include "core/db/local_schema.h"
#include "core/db/timestamp_text.h"
#include "core/foundation/gzip_codec.h"

#include "core/foundation/capital_words.h"
#include "core/metadata/menu_form_field.h"

#include <QFile>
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

// One menu entry per local table and one form field per column, so that the configuration can
// be opened and edited in the app's own forms from the first start.
void writeLocalMenus(Database &db)
{
    Statement path(db, "INSERT INTO menu_path (path_url, type, application_code, path_code, module_name, module_api, "
                       "label, description, instance_name, allow_get, allow_post, allow_patch, allow_delete, sequence, "
                       "rest_table_name, base_table_name) "
                       "VALUES (?1, 'local', 'Local', ?1, 'LOCAL_ADMIN', 'Local', ?2, ?3, 'LOCAL', 1, 1, 1, 1, ?4, ?1, ?1)");
    Statement field(db, "INSERT INTO menu_form_field (menu_path_id, name, application_code, label, title, input_type, "
                        "is_readonly, is_hidden, is_primary_key, is_required, is_not_posted, sequence, db_column_name) "
                        "VALUES (?1, ?2, 'Local', ?3, ?3, ?4, ?5, 0, ?5, ?6, ?5, ?7, ?2)");
    const QString textInput = MenuFormFieldIntegrator::getInputTypeAsString(InputType::textField);
    const QString switchInput = MenuFormFieldIntegrator::getInputTypeAsString(InputType::switchField);
    int pathSequence = 0;
    for (const TableSchema &table : LocalSchema::tables()) {
        const QString label = foundation::getCapitalWords(table.tableName);
        path.bindAll({value::fromQString(table.tableName), value::fromQString(label),
                      value::fromQString(label.trimmed() + QStringLiteral(" (local table)")), Value(pathSequence += 10)});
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
