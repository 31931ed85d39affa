#include "core/db/db_logging.h"

// Developer output: off below info unless QT_LOGGING_RULES turns it on.
Q_LOGGING_CATEGORY(lcDb, "pontum.db", QtInfoMsg)
