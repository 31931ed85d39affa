#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// One of the ten toolkit themes. Made once per process on first use and shared.
struct ThemeData {
    QString name;              // primaryThemeData, darkRedThemeData, ...
    QColor primarySwatch;      // primary of the swatch of that name
    QColor primaryColor;
    QColor iconColor;
    QColor buttonColor;
    std::optional<QColor> primaryDarkColor;
    QColor tabLabelColor = Qt::white;
    bool dark = false;
    QString visualDensity;     // "adaptive", "compact" or "-1,-1"

    // The palette the widgets draw with; the dark theme uses the standard dark colour scheme.
    [[nodiscard]] QPalette palette() const;
};

namespace uishell {
// Scheme name to theme, compared exactly; any other name (DarkBlue included) gives the primary theme.
[[nodiscard]] const ThemeData &findTheme(const QString &name);
} // namespace uishell

// The theme layer's controller: the scheme name read once from the preferences store.
class ThemeController : public QObject {
    Q_OBJECT
public:
    explicit ThemeController(std::shared_ptr<QSettings> prefs, QObject *parent = nullptr);
    [[nodiscard]] const QString &schemeName() const { return m_schemeName; }
    [[nodiscard]] const std::shared_ptr<QSettings> &prefs() const { return m_prefs; }

private:
    std::shared_ptr<QSettings> m_prefs;
    QString m_schemeName;
};

// Theme data for the controller's scheme; records the scheme's header colour as the primary
// colour and its colour map as the selected scheme (DarkBlue's for an unknown name).
const ThemeData &buildCurrentTheme(const ThemeController &controller);

// The app's font (its own family where installed, 14 px) as the application's default.
void applyAppFont();
// Applies the theme to the application: palette, the app's font, and the style of flat tool buttons.
void applyTheme(const ThemeData &theme);

// The font family every text is set in: Work Sans when installed, else a packaged sans.
[[nodiscard]] QString appFontFamily();
