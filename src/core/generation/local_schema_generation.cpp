/*
 * Turns the local SQLite schema into column descriptors, feeds them to the menu generator, and
 * separately writes the schema to a definition file. The menu run first finds the installed local
 * application, then reads the catalogue, then hands both to NewMenuService, which passes them on
 * to CreateRestApi. The order matters: without that application the run fails before anything is
 * read or generated. Failures travel as GenerationError, except an unreadable catalogue, which is
 * logged and yields no rows.
 */
#include "core/generation/local_schema_generation.h"

#include "core/db/db_connection.h"
#include "core/db/db_definition_file.h"
#include "core/db/local_db_service.h"
#include "core/db/local_data_repository.h"
#include "core/generation/descriptor_reading.h"
#include "core/metadata/entity_definition.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcLocalSchemaGeneration, "pontum.generation.localschema")

namespace LocalSchemaGeneration {

std::vector<Value> catalogueRows()
{
    // The aliases are the descriptor keys that generation reads by name; createNewMenuPath throws
    // without restTableName. The left joins keep columns that have no extra information, with
    // nulls for those keys, but two sys_column_info rows for one column would yield it twice.
    // Ordering by table and then column id keeps a table's columns together in declared order, so
    // its first descriptor is its first column. The constant moduleName is taken as given by
    // moduleNameOf, which then skips its keyword search.
    static const QString sql = QStringLiteral(
        "SELECT m.tbl_name AS restTableName, p.name AS columnName, p.\"notnull\" AS isNullable, "
        "p.type AS columnType, p.pk AS columnKey, p.pk AS primaryKey, "
        "CASE WHEN p.pk = 1 THEN '1' ELSE '0' END AS isPrimary, 'LOCAL_ADMIN' AS moduleName, "
        "t.nav_group AS navGroup, c.select_list AS selectList, c.field_group AS fieldGroup, c.input_type AS inputType "
        "FROM sqlite_master m JOIN pragma_table_info(m.name) p "
        "LEFT OUTER JOIN sys_table_info t ON t.base_table_name = m.tbl_name "
        "LEFT OUTER JOIN sys_column_info c ON c.table_name = m.tbl_name AND c.column_name = p.name "
        "WHERE m.name NOT LIKE 'sqlite_%' AND m.tbl_name <> '' AND p.name <> '' AND p.name <> m.name "
        "ORDER BY m.rowid, p.cid");
    std::optional<std::vector<Value>> rows = DbConnection::instance().runSQL(sql);
    if (!rows) {
        qCWarning(lcLocalSchemaGeneration) << "the local catalogue could not be read (sys_table_info and"
                                           << "sys_column_info are needed); no descriptors";
        return {};
    }
    return *rows;
}

NewMenuService::NewMenuService(ZandoroApplication application, std::vector<Value> rows, GenerationProgress::Sink progress)
    : m_application(std::move(application)), m_rows(std::move(rows)), m_progress(std::move(progress))
{
    // Tests the member, since the parameter has already been moved from. A type of blanks counts
    // as missing. Passing this check is what lets createAllMenus dereference the type.
    if (!m_application.type || m_application.type->trimmed().isEmpty())
        throw GenerationError(QStringLiteral("The application %1 has no type").arg(m_application.name.value_or(QString())));
}

// Not a coroutine itself, so an unknown type throws at the call and not when the task is awaited.
QCoro::Task<CreateRestApi::Outcome> NewMenuService::createAllMenus() const
{
    std::optional<EntityType> kind = EntityDefinition::getEntityTypeFromString(m_application.type);
    // With no rows there is nothing to derive, so an unknown type is tolerated and the kind falls
    // back to local.
    if (!kind && !m_rows.empty())
        throw GenerationError(QStringLiteral("The application type %1 names no back-end kind").arg(*m_application.type));
    return run(*this, kind.value_or(EntityType::local));
}

// Static, with the service taken by value: the coroutine frame holds its own copy, so the task
// stays valid after the service it came from is gone.
QCoro::Task<CreateRestApi::Outcome> NewMenuService::run(NewMenuService self, EntityType kind)
{
    const CreateRestApi generator(self.m_application, self.m_progress);
    auto generating = generator.createMenusFrom(self.m_rows, kind);
    CreateRestApi::Outcome outcome = co_await std::move(generating);
    co_return outcome;
}

std::optional<ZandoroApplication> installedLocalApplication()
{
    for (ZandoroApplication &application : LocalDataRepository::getAllRecordsAsObjects<ZandoroApplication>()) {
        // A record without a code is passed over and a missing isInstalled counts as 0. The first
        // match in repository order wins.
        if (application.code && application.code->compare(QLatin1String("local"), Qt::CaseInsensitive) == 0
            && application.isInstalled.value_or(0) == 1)
            return std::move(application);
    }
    return std::nullopt;
}

QCoro::Task<QString> createNewEntityFromTableName(GenerationProgress::Sink progress)
{
    const std::optional<ZandoroApplication> application = installedLocalApplication();
    if (!application)
        throw GenerationError(QStringLiteral("The local configuration application (code \"Local\") is not installed; "
                                             "nothing was changed"));
    // The sink may be empty, hence the test. It must be called here, before it is moved into the
    // service below.
    if (progress)
        progress(GenerationProgress{QStringLiteral("Reading the local tables")});
    std::vector<Value> rows = catalogueRows();
    const QString name = application->name.value_or(QString());
    const NewMenuService service(*application, std::move(rows), std::move(progress));
    auto run = service.createAllMenus();
    const CreateRestApi::Outcome outcome = co_await std::move(run);
    qCInfo(lcLocalSchemaGeneration) << "menus" << outcome.paths << "paths," << outcome.fields << "fields";
    const QString summary = outcome.summary(name);
    co_return summary;
}

QString createDbJsonFile(const QString &folder)
{
    // Reading and encoding come before any work on disk, so a failure here leaves an earlier file
    // as it was.
    const Value map = getDbDataAsMap();
    const QByteArray content = DbDefinitionFile::encode(map);
    if (!QDir().mkpath(folder))
        throw GenerationError(QStringLiteral("The folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(kDbConfigFileName);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit stops the chain, and the unfinished file is then discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw GenerationError(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return QDir::toNativeSeparators(path);
}

} // namespace LocalSchemaGeneration
