#include "core/db/local_db_service.h"
