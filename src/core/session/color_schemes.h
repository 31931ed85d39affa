#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The six UI colours of one named scheme. Keys are kept in their fixed order; a scheme built by
// hand may lack keys, and a missing key answers no colour (screens then inherit the ambient one).
class ColorScheme {
public:
    ColorScheme() = default;
    explicit ColorScheme(QList<std::pair<QString, QColor>> entries) : m_entries(std::move(entries)) {}

    [[nodiscard]] std::optional<QColor> color(const QString &key) const;
    // The colour under key, or fallback when the scheme has none.
    [[nodiscard]] QColor colorOr(const QString &key, QColor fallback) const;
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] QStringList keys() const;

    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;

private:
    QList<std::pair<QString, QColor>> m_entries;
};

namespace ColorSchemes {

inline const QString headerBg = QStringLiteral("headerBg");
inline const QString headerText = QStringLiteral("headerText");
inline const QString icon = QStringLiteral("icon");
inline const QString button = QStringLiteral("button");
inline const QString primaryText = QStringLiteral("primaryText");
inline const QString secondaryHeader = QStringLiteral("secondaryHeader");

inline const QString defaultSchemeName = QStringLiteral("DarkBlue");

// The ten scheme names in table order.
[[nodiscard]] const QStringList &names();
// The scheme of that exact name (case-sensitive); absent for any other text.
[[nodiscard]] std::optional<ColorScheme> find(const QString &name);
// The scheme of that name, or DarkBlue's when the name is none of the ten: a stored name that no
// longer exists must not leave every screen without colours.
[[nodiscard]] ColorScheme findOrDefault(const QString &name);
// Shown text of a scheme name in the settings form ("DarkBlue" -> "Dark Blue", "Black" -> "Dark").
[[nodiscard]] QString label(const QString &name);

} // namespace ColorSchemes

// Indexed palettes shared by tiles, texts and chart series.
namespace Palette {

struct ChartColor {
    QColor main;
    QColor darker;
    QColor lighter;
    friend bool operator==(const ChartColor &, const ChartColor &) = default;
};

// 15 colours keyed 0..14.
[[nodiscard]] const QList<QColor> &genericColors();
// 13 chart colours keyed 0..12.
[[nodiscard]] const QList<ChartColor> &colorsForChart();

} // namespace Palette
