#include "core/login/database_status.h"

#include "core/db/local_db_service.h"

namespace DatabaseStatus {

bool isUpToDate()
{
    return LocalDbService().isDbUpToDate();
}

QString update()
{
    return LocalDbService().updateDataBase();
}

} // namespace DatabaseStatus
