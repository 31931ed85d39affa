/*
 * Defines the two cloud save logging categories and their default levels.
 */
#include "core/record/cloud_save_logging.h"

Q_LOGGING_CATEGORY(lcCloudSave, "pontum.save", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCloudSavePayload, "pontum.save.payload", QtWarningMsg)
