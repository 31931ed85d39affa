#include "core/db/initial_database.h"

#include "core/db/database.h"
#include "core/db/db_error.h"
#include "core/db/gzip_codec.h"
#include "core/db/local_schema.h"
#include "core/db/timestamp_text.h"

#include <QFile>
#include <QTemporaryDir>

namespace InitialDatabase {

void write(const QString &path)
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
    tx.commit();
    db.setUserVersion(LocalSchema::kUserVersion);
}

QByteArray gzipped()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DbError(QStringLiteral("cannot create a temporary folder"));
    const QString path = dir.filePath(QStringLiteral("initial.db"));
    write(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1").arg(path));
    return gzip::compress(file.readAll());
}

} // namespace InitialDatabase
