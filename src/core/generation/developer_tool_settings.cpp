/*
 * Builds the developer tools' settings in one pass: each field is read from the preferences under
 * its key and falls back to a default when nothing usable is stored. The result is a plain copy,
 * so later preference changes do not reach it.
 */
#include "core/generation/developer_tool_settings.h"

#include "core/session/settings_state.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString documentsPath(const QStringList &parts)
{
    // The parts {"pontum", "assets"} give pontum/assets below the user's documents folder.
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (const QString &part : parts)
        path = QDir(path).filePath(part);
    return QDir::cleanPath(path);
}

} // namespace

DeveloperToolSettings DeveloperToolSettings::from(const QSettings *prefs)
{
    // The process's preferences may be null as well; read() then returns the fallback for every
    // key.
    if (!prefs)
        prefs = SettingsState::instance().prefs.get();
    auto read = [prefs](const char *key, const QString &fallback) {
        if (!prefs)
            return fallback;
        // Trimming comes before the empty test, so a value of blanks counts as not set, and a
        // stored address loses stray spaces at its ends.
        const QString set = prefs->value(QLatin1String(key)).toString().trimmed();
        return set.isEmpty() ? fallback : set;
    };
    DeveloperToolSettings s;
    s.dbConfigFolder = read(kDbConfigFolderKey, documentsPath({QStringLiteral("pontum"), QStringLiteral("assets")}));
    s.restDocumentAddress = read(kRestDocumentAddressKey, QLatin1String(kDefaultRestDocumentAddress));
    s.openApiFolder = read(kOpenApiFolderKey, documentsPath({QStringLiteral("brelix"), QStringLiteral("static"),
                                                             QStringLiteral("files"), QStringLiteral("rest")}));
    s.brelixDocsAddress = read(kBrelixDocsAddressKey, QLatin1String(kDefaultBrelixDocsAddress));
    s.brelixSampleServer = read(kBrelixSampleServerKey, QLatin1String(kDefaultBrelixSampleServer));
    s.brelixServerAddress = read(kBrelixServerAddressKey, QString());
    s.sitemapPath = read(kSitemapPathKey, documentsPath({QStringLiteral("brelix-web"), QStringLiteral("build"),
                                                         QStringLiteral("sitemap.xml")}));
    s.ebsImportFolder = read(kEbsImportFolderKey, documentsPath({QStringLiteral("ebs"), QStringLiteral("tables")}));
    s.ebsKeyFolder = read(kEbsKeyFolderKey, documentsPath({QStringLiteral("ebs"), QStringLiteral("keys")}));
    return s;
}
