/*
 * Passes questions about the local database to the shared connection, with a fresh LocalDbService
 * for each schema call.
 */
#include "core/login/database_status.h"

#include "core/db/db_connection.h"
#include "core/db/local_db_service.h"

namespace DatabaseStatus {

std::optional<QString> openAtStart()
{
    (void)DbConnection::instance().databaseReportedByCaller();
    // Read last, because the opening is what produces a notice.
    return DbConnection::instance().takeRecoveryNotice();
}

bool isUpToDate()
{
    return LocalDbService(DbConnection::instance().assetLoader()).isDbUpToDate();
}

QString update()
{
    return LocalDbService(DbConnection::instance().assetLoader()).updateDataBase();
}

} // namespace DatabaseStatus
