#include "ui/kit/kit_style.h"

#include "core/session/settings_state.h"
#include "ui/kit/app_bar.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace KitStyle {

QColor headerBg()
{
    return SettingsState::schemeColor(QStringLiteral("headerBg"), QColor::fromRgba(0xFF312D2A));
}

QColor headerText()
{
    return SettingsState::schemeColor(QStringLiteral("headerText"), Qt::white);
}

QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void makeOpaquePage(QWidget *widget)
{
    fillWith(widget, pageBg);
}

void fillWith(QWidget *widget, const QColor &color)
{
    QPalette page = widget->palette();
    page.setColor(QPalette::Window, color);
    widget->setPalette(page);
    widget->setAutoFillBackground(true);
}

void seeThroughInput(QWidget *input)
{
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    input->setPalette(palette);
}

AppBar *dialogTitleBar(const QString &title)
{
    auto *bar = new AppBar(title, headerBg(), headerText());
    bar->setFixedHeight(qRound(5 * DeviceDetails::defaultFontSize()));
    // A style sheet further up would otherwise give the title the ambient text colour.
    bar->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(rgba(headerText())));
    return bar;
}

QPushButton *filledButton(const QString &text, const QColor &background, const QColor &foreground,
                          const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                         " padding: 8px 18px; font-weight: 600; }"
                                         " QPushButton:disabled { background: rgba(0,0,0,31); color: rgba(0,0,0,97); }")
                              .arg(rgba(background), rgba(foreground)));
    return button;
}

QLabel *styledLabel(const QString &text, const TextStyle &style, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setStyleSheet(style.styleSheet());
    return label;
}

} // namespace KitStyle
