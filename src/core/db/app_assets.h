#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Read-only files shipped with the application, looked up by their asset path
// ("assets/init/zandoro_erp.txt"): first as a Qt resource, then next to the executable.
namespace AppAssets {

using Loader = std::function<std::optional<QByteArray>(const QString &assetPath)>;

[[nodiscard]] std::optional<QByteArray> load(const QString &assetPath);

inline const QString kInitialDatabase = QStringLiteral("assets/init/zandoro_erp.txt");
inline const QString kDatabaseDefinition = QStringLiteral("assets/init/db_config.txt");

} // namespace AppAssets
