/*
 * Builds the calculator's amount field and its grid of keys. A click on a key runs tap, which
 * gives the field's present text and the key's number to PosCalculator::onTap and puts the answer
 * back into the field. The field's own change signal then stores the text in ScreenState, so typed
 * and tapped input are kept the same way. The text is all the pad works from, and the display is
 * borrowed, so it has to live as long as keys can be clicked.
 */
#include "ui/pos/calculator_pad.h"

#include "core/pos/pos_calculator.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

ResultDisplay::ResultDisplay(QWidget *parent) : QWidget(parent), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("posResultDisplay"));
    m_field->setObjectName(QStringLiteral("posAmount"));
    m_field->setPlaceholderText(QStringLiteral("Amount"));
    m_field->setAccessibleName(QStringLiteral("Amount"));
    m_field->setClearButtonEnabled(false);
    m_field->setMinimumHeight(40);
    const QColor lightGreen = KitStyle::lightGreen;
    QColor fill = lightGreen;
    fill.setAlphaF(0.2);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; background: %2; "
                                          "padding: 4px 8px; font-size: %3px; }")
                               .arg(KitStyle::rgba(lightGreen), KitStyle::rgba(fill))
                               .arg(qRound(DeviceDetails::defaultFontSize() * 1.2)));
    // Put in before the connection below exists, so restoring the kept text does not write it back
    // to the state.
    m_field->setText(ScreenState::instance().posCalculatorText);
    connect(m_field, &QLineEdit::textChanged, this, [](const QString &text) { ScreenState::instance().posCalculatorText = text; });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
}

// Touches the field alone: the connection made in the constructor carries the change to the state.
void ResultDisplay::setText(const QString &text) { m_field->setText(text); }

NumberPadCard::NumberPadCard(ResultDisplay *display, QWidget *parent)
    : QWidget(parent), m_display(display), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("posNumberPad"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(2);
    const QColor face = KitStyle::headerBg();
    QColor enter = KitStyle::green;
    enter.setAlphaF(0.8);
    for (const PosCalculator::Key &key : PosCalculator::keys()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("posKey%1").arg(key.number));
        const bool isEnter = key.number == PosCalculator::kEnter;
        const QString icon = QString::fromLatin1(key.icon);
        // An icon wins over the key's face text, which still serves as the accessible name if
        // there is no tooltip.
        if (!icon.isEmpty()) {
            button->setIcon(MaterialIcon::icon(icon, 28, Qt::white));
            button->setIconSize(QSize(24, 24));
        } else {
            button->setText(QString::fromLatin1(key.face));
        }
        const QString tooltip = QString::fromLatin1(key.tooltip);
        if (!tooltip.isEmpty())
            button->setToolTip(tooltip);
        button->setAccessibleName(tooltip.isEmpty() ? QString::fromLatin1(key.face) : tooltip);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none; border-radius: 4px; "
                                             "font-size: %2px; font-weight: 600; }"
                                             "QToolButton:hover { background: %3; }"
                                             "QToolButton:pressed { background: %4; }"
                                             "QToolButton:focus { border: 2px solid white; }")
                                  .arg(KitStyle::rgba(isEnter ? enter : face))
                                  .arg(qRound(DeviceDetails::defaultFontSize() * 1.1))
                                  .arg(KitStyle::rgba((isEnter ? enter : face).lighter(125)),
                                       KitStyle::rgba((isEnter ? enter : face).darker(125))));
        // Copied by value for the click handler, which runs after the loop's reference is gone.
        const int number = key.number;
        connect(button, &QToolButton::clicked, this, [this, number] { tap(number); });
        // Five keys to a row: number 13 lands in row 13 / 5 = 2, column 13 % 5 = 3.
        m_grid->addWidget(button, key.number / 5, key.number % 5);
    }
    setPadWidth(sizeHint().width());
}

// Finds the key by the object name set in the constructor; null when no key has that number.
QToolButton *NumberPadCard::key(int number) const
{
    return findChild<QToolButton *>(QStringLiteral("posKey%1").arg(number));
}

void NumberPadCard::tap(int number)
{
    m_display->setText(PosCalculator::onTap(m_display->field()->text(), number));
}

int NumberPadCard::heightForWidth(int width) const
{
    // A little flatter than the pad is wide (25 by 22 font units).
    return qRound(width * 22.0 / 25.0);
}

void NumberPadCard::setPadWidth(int width)
{
    // Minimum and maximum both become this size, so a layout cannot stretch the pad; another width
    // needs another call.
    setFixedSize(width, heightForWidth(width));
}

QSize NumberPadCard::sizeHint() const
{
    // A font size of 16 gives 16 * 25 - 8 = 392 wide and 392 * 22 / 25 = 345 high after rounding.
    const int width = qRound(DeviceDetails::defaultFontSize() * 25 - 8);
    return {width, heightForWidth(width)};
}
