/*
 * Holds the named colour schemes and the indexed palettes as fixed tables. A scheme is stored as a
 * compact row of names and packed colours, and is turned into a ColorScheme of key and colour
 * pairs each time it is looked up, so callers get their own copy. The name list and the two
 * palettes are instead built once, on first use, and handed out by reference. Name lookups scan
 * the row table in order and compare exactly.
 */
#include "core/session/color_schemes.h"

// A linear scan in which the first match wins, so with a repeated key the later entry is never
// reached.
std::optional<QColor> ColorScheme::color(const QString &key) const
{
    for (const auto &[name, value] : m_entries) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

QColor ColorScheme::colorOr(const QString &key, QColor fallback) const
{
    return color(key).value_or(fallback);
}

QStringList ColorScheme::keys() const
{
    QStringList out;
    for (const auto &entry : m_entries)
        out.append(entry.first);
    return out;
}

namespace {

// Colours are packed as 0xAARRGGBB: 0x3DFFFFFF is white with alpha 0x3D, that is 61 of 255 or
// about 24 percent opaque.
struct SchemeRow {
    const char *name;
    const char *label;
    QRgb headerBg, headerText, icon, button, primaryText, secondaryHeader;
};

// clang-format off
constexpr SchemeRow kSchemes[] = {
    {"DarkBlue",   "Dark Blue",   0xFF0D3B54, 0xFFFFFFFF, 0xFF0D3B54, 0xFF0D3B54, 0xFF2196F3, 0x3DFFFFFF},
    {"Red",        "Red",         0xFFD70271, 0xFFFFFFFF, 0xFFD70271, 0xFFD70271, 0xFFD70271, 0x3DFFFFFF},
    {"Black",      "Dark",        0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xB3FFFFFF},
    {"White",      "White",       0xFFECF0F1, 0xFF0D3B54, 0xFF0D3B54, 0xFF0D3B54, 0xFF000000, 0xB3FFFFFF},
    {"Grey",       "Grey",        0xFF41383D, 0xFFFFFFFF, 0xFF41383D, 0xFF41383D, 0xFF6B3F56, 0x3DFFFFFF},
    {"Green",      "Green",       0xFF3E6349, 0xFFFFFFFF, 0xFF3E6349, 0xFF3E6349, 0xFF03852A, 0x3DFFFFFF},
    {"BlueGrey",   "Blue Grey",   0xFF4F6571, 0xFFFFFFFF, 0xFF4F6571, 0xFF4F6571, 0xFF4F6571, 0x3DFFFFFF},
    {"LightBrown", "Light Brown", 0xFF917D56, 0xFFFFFFFF, 0xFF917D56, 0xFF917D56, 0xFF917D56, 0x3DFFFFFF},
    {"Orange",     "Orange",      0xFFE9692C, 0xFFFFFFFF, 0xFFE9692C, 0xFFE9692C, 0xFFE9692C, 0x3DFFFFFF},
    {"Purple",     "Purple",      0xFF800080, 0xFFFFFFFF, 0xFF800080, 0xFF800080, 0xFF800080, 0x3DFFFFFF},
};
// clang-format on

QColor argb(QRgb value)
{
    // fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb ignores it and would
    // turn the translucent secondaryHeader colours opaque.
    return QColor::fromRgba(value);
}

ColorScheme toScheme(const SchemeRow &row)
{
    using namespace ColorSchemes;
    // The order here is the order keys() answers, and it counts in operator==, which compares the
    // entries as a list.
    return ColorScheme({{headerBg, argb(row.headerBg)},
                        {headerText, argb(row.headerText)},
                        {icon, argb(row.icon)},
                        {button, argb(row.button)},
                        {primaryText, argb(row.primaryText)},
                        {secondaryHeader, argb(row.secondaryHeader)}});
}

} // namespace

namespace ColorSchemes {

const QStringList &names()
{
    // Initialised on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const QStringList list = [] {
        QStringList out;
        for (const auto &row : kSchemes)
            out.append(QString::fromLatin1(row.name));
        return out;
    }();
    return list;
}

std::optional<ColorScheme> find(const QString &name)
{
    for (const auto &row : kSchemes) {
        if (name == QLatin1String(row.name))
            return toScheme(row);
    }
    return std::nullopt;
}

ColorScheme findOrDefault(const QString &name)
{
    if (auto scheme = find(name))
        return *scheme;
    // The fallback goes by position, so DarkBlue must stay the first row. For example "darkblue"
    // differs in case, matches no row and ends here.
    return toScheme(kSchemes[0]);
}

QString label(const QString &name)
{
    for (const auto &row : kSchemes) {
        if (name == QLatin1String(row.name))
            return QString::fromLatin1(row.label);
    }
    // An unknown name is its own label, so the caller still has a text to show.
    return name;
}

} // namespace ColorSchemes

namespace Palette {

const QList<QColor> &genericColors()
{
    // Callers pick by position, so inserting or reordering entries changes the colour that an
    // existing index stands for.
    static const QList<QColor> colors = {
        argb(0xFF607D8B), argb(0xFF9C27B0), argb(0xFF3F51B5), argb(0xFFF06292), argb(0xFF00BCD4),
        argb(0xFFFFAB40), argb(0xFFAFB42B), argb(0xFFF44336), argb(0xFF2196F3), argb(0xFF795548),
        argb(0xFF4CAF50), argb(0xFFF57F17), argb(0xFF009688), argb(0xFFFF9800), argb(0xFF9E9E9E),
    };
    return colors;
}

const QList<ChartColor> &colorsForChart()
{
    // Each row is main, darker, lighter. Rows 0 and 8 hold the same three colours, so a colour
    // does not identify its index.
    static const QList<ChartColor> colors = {
        {argb(0xFF2196F3), argb(0xFF1976D2), argb(0xFF90CAF9)},
        {argb(0xFF9C27B0), argb(0xFF7B1FA2), argb(0xFFCE93D8)},
        {argb(0xFF3F51B5), argb(0xFF303F9F), argb(0xFF9FA8DA)},
        {argb(0xFFE91E63), argb(0xFFC2185B), argb(0xFFF48FB1)},
        {argb(0xFF00BCD4), argb(0xFF0097A7), argb(0xFF80DEEA)},
        {argb(0xFF4CAF50), argb(0xFF388E3C), argb(0xFFA5D6A7)},
        {argb(0xFFCDDC39), argb(0xFFAFB42B), argb(0xFFE6EE9C)},
        {argb(0xFFF44336), argb(0xFFD32F2F), argb(0xFFEF9A9A)},
        {argb(0xFF2196F3), argb(0xFF1976D2), argb(0xFF90CAF9)},
        {argb(0xFFFF5722), argb(0xFFE64A19), argb(0xFFFFAB91)},
        {argb(0xFF9E9E9E), argb(0xFF616161), argb(0xFFEEEEEE)},
        {argb(0xFFFFEB3B), argb(0xFFFBC02D), argb(0xFFFFF59D)},
        {argb(0xFF009688), argb(0xFF00796B), argb(0xFF80CBC4)},
    };
    return colors;
}

} // namespace Palette
