#include "ui/shell/theme.h"

#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionToolButton>

namespace {

// Flat tool buttons stand on every background the screens use. On hover and press the platform
// style paints them a light panel, which turned a white icon on a dark bar into a blank white
// square; they show a wash of their own text colour instead, and keep their icon in sight.
class FlatToolButtonStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *button = control == CC_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton *>(option) : nullptr;
        const State lit = State_MouseOver | State_Sunken | State_On;
        if (!button || !(button->state & State_AutoRaise) || !(button->state & lit)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QColor wash = button->palette.color(QPalette::ButtonText);
        wash.setAlphaF(button->state & (State_Sunken | State_On) ? 0.28f : 0.16f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        painter->drawRoundedRect(QRectF(button->rect).adjusted(1, 1, -1, -1), 4, 4);
        painter->restore();
        QStyleOptionToolButton plain = *button;
        plain.state &= ~(lit | State_Raised);
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
    }
};

QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

ThemeData make(const char *name, QRgb swatch, QRgb primary, QRgb icon, QRgb button, QString density = "adaptive")
{
    ThemeData t;
    t.name = QString::fromLatin1(name);
    t.primarySwatch = argb(swatch);
    t.primaryColor = argb(primary);
    t.iconColor = argb(icon);
    t.buttonColor = argb(button);
    t.visualDensity = std::move(density);
    return t;
}

constexpr QRgb kBlue = 0xFF2196F3, kRed = 0xFFF44336, kGrey = 0xFF9E9E9E, kGreen = 0xFF4CAF50,
               kBlueGrey = 0xFF607D8B, kOrange = 0xFFFF9800, kPurple = 0xFF9C27B0;

const ThemeData &primaryTheme()
{
    static const ThemeData t = [] {
        ThemeData d = make("primaryThemeData", kBlue, 0xFF0D3B53, 0xFF0D3B53, 0xFF0D3B53);
        d.primaryDarkColor = argb(0x73000000);
        return d;
    }();
    return t;
}

} // namespace

QPalette ThemeData::palette() const
{
    QPalette p;
    if (dark) {
        // The standard dark colour scheme.
        const QColor surface = argb(0xFF121212);
        p.setColor(QPalette::Window, surface);
        p.setColor(QPalette::Base, surface);
        p.setColor(QPalette::AlternateBase, argb(0xFF1E1E1E));
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, argb(0xFF2A2A2A));
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Highlight, argb(0xFFBB86FC));
        p.setColor(QPalette::HighlightedText, Qt::black);
        p.setColor(QPalette::ToolTipBase, argb(0xFF2A2A2A));
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
        p.setColor(QPalette::Link, argb(0xFF03DAC6));
        return p;
    }
    p.setColor(QPalette::Window, argb(0xFFFAFAFA));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, argb(0xFFF5F5F5));
    p.setColor(QPalette::WindowText, argb(0xDD000000));
    p.setColor(QPalette::Text, argb(0xDD000000));
    p.setColor(QPalette::Button, argb(0xFFF0F0F0));
    p.setColor(QPalette::ButtonText, argb(0xDD000000));
    p.setColor(QPalette::Highlight, primaryColor == QColor(Qt::white) ? buttonColor : primaryColor);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, buttonColor);
    return p;
}

namespace uishell {

const ThemeData &findTheme(const QString &name)
{
    static const ThemeData red = make("darkRedThemeData", kRed, 0xFFD70271, 0xFFD70271, 0xFFD70271);
    static const ThemeData grey = make("greyThemeData", kGrey, 0xFF393432, 0xFF6B3F56, 0xFF41383D);
    static const ThemeData green = make("greenThemeData", kGreen, 0xFF3E6349, 0xFF03852A, 0xFF3E6349);
    static const ThemeData blueGrey =
        make("blueGreyThemeData", kBlueGrey, 0xFF4F6571, 0xFF4F6571, 0xFF4F6571, QStringLiteral("-1,-1"));
    static const ThemeData white = [] {
        ThemeData t = make("whiteThemeData", kGrey, 0xFFFFFFFF, 0xFF917D56, 0xFF917D56);
        t.primaryDarkColor = argb(0x73000000);
        t.tabLabelColor = argb(0x73000000);
        return t;
    }();
    static const ThemeData lightBrown = make("lightBrownThemeData", kGrey, 0xFF917D56, 0xFF917D56, 0xFF917D56);
    static const ThemeData black = [] {
        ThemeData t = make("blackThemeData", kGreen, 0xFFF5F7F7, 0xFF5C6163, 0xFF5C6163);
        t.dark = true;
        return t;
    }();
    static const ThemeData orange = make("orangeThemeData", kOrange, 0xFFE9692C, 0xFFE9692C, 0xFFE9692C);
    static const ThemeData purple =
        make("purpleThemeData", kPurple, 0xFF800080, 0xFF800080, 0xFF800080, QStringLiteral("compact"));

    if (name == QLatin1String("Red"))
        return red;
    if (name == QLatin1String("Grey"))
        return grey;
    if (name == QLatin1String("Green"))
        return green;
    if (name == QLatin1String("BlueGrey"))
        return blueGrey;
    if (name == QLatin1String("White"))
        return white;
    if (name == QLatin1String("LightBrown"))
        return lightBrown;
    if (name == QLatin1String("Black"))
        return black;
    if (name == QLatin1String("Orange"))
        return orange;
    if (name == QLatin1String("Purple"))
        return purple;
    return primaryTheme();
}

} // namespace uishell

ThemeController::ThemeController(std::shared_ptr<QSettings> prefs, QObject *parent)
    : QObject(parent), m_prefs(std::move(prefs)), m_schemeName(ColorSchemes::defaultSchemeName)
{
    const QString key = QStringLiteral("SelectedColorSchemeName");
    if (m_prefs && m_prefs->contains(key))
        m_schemeName = m_prefs->value(key).toString();
}

const ThemeData &buildCurrentTheme(const ThemeController &controller)
{
    const ColorScheme scheme = ColorSchemes::findOrDefault(controller.schemeName());
    SettingsState::instance().primaryColor = scheme.colorOr(ColorSchemes::headerBg, QColor::fromRgba(0xFF0D3B53));
    const ThemeData &theme = uishell::findTheme(controller.schemeName());
    SettingsState::setSelectedColorScheme(scheme);
    return theme;
}

QString appFontFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const char *candidate : {"Work Sans", "DejaVu Sans"}) {
        if (families.contains(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    }
    return QApplication::font().family();
}

void applyAppFont()
{
    QFont font(appFontFamily());
    font.setPixelSize(14);
    if (QApplication::font() != font)
        QApplication::setFont(font);
}

void applyTheme(const ThemeData &theme)
{
    if (!dynamic_cast<FlatToolButtonStyle *>(QApplication::style()))
        QApplication::setStyle(new FlatToolButtonStyle);
    QApplication::setPalette(theme.palette());
    applyAppFont();
}
