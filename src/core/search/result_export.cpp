/*
 * Reads the export folder and the formula guard from SettingsState's prefs on each call, falling
 * back when prefs is null or the value is missing, and reduces free text to a short plain name
 * part.
 */
#include "core/search/result_export.h"

#include "core/session/settings_state.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace ResultExport {

QString safeNamePart(const QString &text)
{
    QString safe;
    for (const QChar c : text) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                             c == QLatin1Char('.') || c == QLatin1Char('-');
        safe += allowed ? c : QLatin1Char('_');
    }
    // The loop replaces UTF-16 units one for one, so "Q1 é" becomes "Q1__", and a character
    // outside the basic plane becomes two underscores.
    return safe.left(80);
}

QString exportFolder()
{
    if (const auto &prefs = SettingsState::instance().prefs) {
        const QString set = prefs->value(exportFolderKey).toString().trimmed();
        if (!set.isEmpty())
            return set;
    }
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

bool formulaGuard()
{
    const auto &prefs = SettingsState::instance().prefs;
    if (!prefs || !prefs->contains(formulaGuardKey))
        return true;
    const QString text = prefs->value(formulaGuardKey).toString().trimmed().toLower();
    // Just these three spellings switch the guard off: " OFF " does, while "no" or an empty value
    // leaves it on.
    return !(text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("off"));
}

} // namespace ResultExport
