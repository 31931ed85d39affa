#pragma once

#include <QLoggingCategory>

// Diagnostics of the local database.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
