#include "ui/kit/kit_style.h"

#include "core/session/settings_state.h"
#include "ui/kit/app_bar.h"

#include <QLabel>
#include <QEvent>
#include <QPalette>
#include <QStyle>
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

namespace {

// Under a container that carries a style sheet, an input is drawn through the sheet machinery,
// which fills it with the base colour of the application, whatever the input's own palette says:
// there, and only there, the input takes a rule making its background transparent, as it had
// before. Outside such containers (the search screen, the form screen) it needs none.
class SeeThroughUnderSheets : public QObject {
public:
    using QObject::QObject;

    static void apply(QWidget *input)
    {
        if (input->styleSheet().isEmpty() && input->style()->inherits("QStyleSheetStyle"))
            input->setStyleSheet(QStringLiteral("%1 { background: transparent; }")
                                     .arg(QLatin1String(input->metaObject()->className())));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            if (auto *input = qobject_cast<QWidget *>(watched))
                apply(input);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void seeThroughInput(QWidget *input)
{
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    input->setPalette(palette);
    input->installEventFilter(new SeeThroughUnderSheets(input));
    SeeThroughUnderSheets::apply(input);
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
