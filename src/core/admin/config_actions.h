#pragma once

#include "core/admin/config_transfer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

// The App Actions entries that move and reset the configuration: exports to one file, to the
// standard configuration files and to the configuration server, imports from the server and from
// a local file, the local server, the resets and the database export. Each runs through the
// page's state holder, so its progress and real outcome show as the page's notices; without a
// holder (pressed elsewhere) the same notices show on the page of the pressed button.
namespace ConfigActions {

inline const QString kExportToServer = QStringLiteral("Export Config To Server");
inline const QString kExportLocally = QStringLiteral("Export Config Locally");
inline const QString kExportToOneFile = QStringLiteral("Export Config To One File");
inline const QString kImportFromServer = QStringLiteral("Import Config From Server");
inline const QString kImportFromLocalDevice = QStringLiteral("Import Config From Local Device");
inline const QString kStartLocalServer = QStringLiteral("Start Local Server");
inline const QString kResetConfig = QStringLiteral("Reset Config");
inline const QString kDeleteAllConfigs = QStringLiteral("Delete All Configs");
inline const QString kDeleteAllPersonalization = QStringLiteral("Delete All Personalization");
inline const QString kExportDatabase = QStringLiteral("Export Database");

// The options of the app: its settings, export folder and configuration server, and the import's
// confirmation asked through the dialogs over `context`.
[[nodiscard]] ConfigTransfer::Options appOptions(QObject *context);
// Asks "Confirm Import" with the summary; true on Yes.
[[nodiscard]] QCoro::Task<bool> confirmImport(QObject *context, ConfigTransfer::ImportSummary summary);

// Installs the workers of the entries above (ActionWorkers).
void install();

} // namespace ConfigActions
