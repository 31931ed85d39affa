/*
 * Fans out a row of round buttons from one corner. An animation value from 0 to 1 feeds
 * placeButtons(), which asks FlowMenuGeometry::offset() for each button's place and shifts it by
 * origin() so that fans going up or left stay inside the widget. A press runs the item's callback,
 * moves the highlight and then folds or unfolds the fan. Items and buttons share their index.
 */
#include "ui/navigation/flow_menu.h"

#include "core/shell/device_details.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>

namespace FlowMenuGeometry {

// The distance grows with index and t, so child 0 stays put and the others slide out from it. With
// a child height of 56, child 2 at t = 1 lies at y = 66 * 2 + 10 = 142 for bottom and at -122 for
// top. For right, a unit of 0.8 puts it at x = 80 * 2 + 10 = 170.
QPointF offset(ElementPosition position, int index, double childHeight, double t, double deviceUnitHeight)
{
    const double i = index;
    switch (position) {
    case ElementPosition::top:
        return {0, -(childHeight + 10) * i * t + 10};
    case ElementPosition::bottom:
        return {0, (childHeight + 10) * i * t + 10};
    case ElementPosition::left:
        return {-(childHeight + 10) * i * t + 10, 0};
    case ElementPosition::right:
        return {deviceUnitHeight * 100 * i * t + 10, 0};
    }
    return {10, 10};
}

} // namespace FlowMenuGeometry

namespace {

double flowUnitHeight()
{
    const double measured = DeviceDetails::metrics().deviceUnitHeight;
    return measured > 0 ? measured : 0.8; // an 800-high window before the first measurement
}

int flowButtonBox()
{
    // The box that spacing is reckoned with, a little larger than the button: a font size of 14
    // gives a box of 56 around a button of 49.
    return qRound(4 * DeviceDetails::defaultFontSize());
}

} // namespace

FlowMenu::FlowMenu(QList<FlowMenuItem> items, std::optional<ElementPosition> position, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_position(position.value_or(ElementPosition::right)),
      m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("flowMenu"));
    m_animation->setDuration(250);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toDouble();
        placeButtons();
    });

    const double f = DeviceDetails::defaultFontSize();
    const int round = qRound(3.5 * f);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("flowMenuItem_") + QString::number(i));
        button->setToolTip(m_items[i].tooltip);
        button->setFixedSize(round, round);
        button->setIconSize(QSize(qRound(1.5 * f), qRound(1.5 * f)));
        button->setIcon(MaterialIcon::icon(m_items[i].icon, qRound(1.5 * f), KitStyle::headerText()));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, i] { press(static_cast<int>(i)); });
        m_buttons.append(button);
    }
    // Has to follow the loop, as the corner radius is taken from the first button's width.
    restyleButtons();
    placeButtons();
}

// Uses the last child, unfolded, as the far end. For top with three items and a box of 56 it lies
// at y = -122, so the origin moves down to 132: the last button then lands at 10 and the first at
// 142.
QPointF FlowMenu::origin() const
{
    const int last = std::max(0, static_cast<int>(m_items.size()) - 1);
    const QPointF far = FlowMenuGeometry::offset(m_position, last, flowButtonBox(), 1.0, flowUnitHeight());
    return {std::max(0.0, -far.x() + 10), std::max(0.0, -far.y() + 10)};
}

QSize FlowMenu::sizeHint() const
{
    // An empty menu is measured like one with a single item, which avoids an index of -1.
    const int last = std::max(0, static_cast<int>(m_items.size()) - 1);
    const QPointF far = FlowMenuGeometry::offset(m_position, last, flowButtonBox(), 1.0, flowUnitHeight());
    const QPointF o = origin();
    const int box = flowButtonBox();
    // Takes the larger of the far child and the first child at 10, since either may be the
    // outermost. Three items with a box of 56 need a height of 198 for both top and bottom. The
    // size is that of the open fan, so it does not change during the animation.
    return {qRound(std::max(far.x() + o.x(), 10 + o.x()) + box), qRound(std::max(far.y() + o.y(), 10 + o.y()) + box)};
}

void FlowMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void FlowMenu::placeButtons()
{
    const QPointF o = origin();
    // Collects the buttons' rectangles for the mask, which is rebuilt with every step of the
    // animation because the buttons move.
    QRegion shown;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons[i];
        const QPointF at = FlowMenuGeometry::offset(m_position, static_cast<int>(i), flowButtonBox(), m_value, flowUnitHeight());
        // The round button sits centred in its box of four font sizes.
        const int inset = (flowButtonBox() - button->width()) / 2;
        button->move(qRound(o.x() + at.x()) + inset, qRound(o.y() + at.y()) + inset);
        button->raise(); // later items over earlier ones
        shown += button->geometry();
    }
    // Clicks beside the buttons reach what lies under the menu.
    setMask(shown);
}

void FlowMenu::restyleButtons()
{
    const int radius = m_buttons.isEmpty() ? 0 : m_buttons.first()->width() / 2;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        // Compared by icon name, so items that share an icon are highlighted together.
        const bool selected = m_items[i].icon == m_selectedIcon;
        const QColor fill = selected ? QColor(0xFF, 0xA0, 0x00) : KitStyle::headerBg(); // amber 700
        m_buttons[i]->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                                   " QToolButton:pressed { background: #FFECB3; }")
                                        .arg(KitStyle::rgba(fill))
                                        .arg(radius));
        m_buttons[i]->setProperty("selected", selected);
    }
}

void FlowMenu::press(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const FlowMenuItem item = m_items[index];
    if (item.onPressed)
        item.onPressed(item.argument);
    // The menu item leaves the highlight where it was.
    if (item.icon != menuIcon) {
        m_selectedIcon = item.icon;
        restyleButtons();
    }
    // Fold only from fully open; from anywhere else (folded, or part way either way) open.
    const bool complete = m_animation->state() == QAbstractAnimation::Stopped && m_value >= 1.0;
    // Whether the fan was fully open is read before this call, because afterwards the state is
    // Stopped whatever the animation was doing.
    m_animation->stop();
    m_animation->setDirection(complete ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    m_animation->setCurrentTime(qRound(m_value * m_animation->duration()));
    m_animation->start();
}
