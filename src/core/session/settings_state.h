#pragma once

#include "core/foundation/enums.h"
#include "core/session/color_schemes.h"

#include <QColor>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The settings of the run: copied in from the preferences store at start (StoredSettings), and the
// fixed values the app is built with. Used on the UI thread only.
struct SettingsState {
    std::shared_ptr<QSettings> prefs;
    std::optional<QString> selectedColorSchemeName = ColorSchemes::defaultSchemeName;
    std::optional<ColorScheme> selectedColorSchemeValue; // read through selectedColorScheme()
    QColor primaryColor = QColor::fromRgba(0xFF0D3B53);
    bool useMultiColorTheme = false;
    bool showBackGroundImage = false;
    bool showExpansionTileForMenus = false;
    bool showOnlyDefinedTabsForOracle = false;
    bool showOnlyDefinedTabsForEbs = false;
    bool dataSyncStatus = false;
    int perPage = 10; // the stored page size; counts where the page-size text holds no number
    // The text of the search forms' page-size field, one for every form (typing there changes the
    // page size of every later search).
    QString perPageText = QStringLiteral("10");
    // The page size the settings file asked for when it was above the bound and cut; the next
    // search form tells the user, then forgets it.
    std::optional<qint64> perPageCutFrom;
    SearchResultDisplayType searchResultDisplayType = SearchResultDisplayType::LIST;
    int noOfElementsOnTitle = 3;
    int posTerminalId = 0; // 0: no terminal chosen
    std::optional<QString> defaultMainDashboard;
    std::optional<QString> defaultEmployeeName;
    std::optional<QString> defaultEmployeeId;
    std::optional<QString> d365bcCompanyName;
    std::optional<QString> d365bcCompanyId;
    std::optional<bool> isDatabaseUpToDate;

    // Fixed values and shared constants
    QString pontumVersion = QStringLiteral("0.1.0");
    int maximumSearchResult = 500;
    QString quickBookDefaultCompany = QStringLiteral("4620816365257778210");
    QString pageUrl = QStringLiteral("search");
    QStringList allowedPathsForAllUsers{QStringLiteral("QvSecUser(id={{id}})"), QStringLiteral("QvSecUser/{{id}}")};

    // The settings of the run, made on first use.
    [[nodiscard]] static SettingsState &instance();
    // Back to the start values, as a new process would have them (tests).
    static void reset();

    // The colour map of the selected scheme; made on first read from selectedColorSchemeName,
    // falling back to DarkBlue for an unknown name.
    [[nodiscard]] static const ColorScheme &selectedColorScheme();
    static void setSelectedColorScheme(ColorScheme scheme);
    // A colour of the selected scheme, or fallback when the scheme lacks the key.
    [[nodiscard]] static QColor schemeColor(const QString &key, QColor fallback = {});
};
