#pragma once

#include <QLoggingCategory>

// What a cloud save did: refusals and failures (warnings), and at debug level the addresses and
// statuses of each request. Never bodies.
Q_DECLARE_LOGGING_CATEGORY(lcCloudSave)
// Request and answer bodies of a cloud save. They hold business data, so the category is off
// unless switched on ("pontum.save.payload.debug=true" in QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcCloudSavePayload)
