#include "ui/navigation/navigation_list_tile.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/task.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/keyboard_tap.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The caption box: the screen width less 156, and less a further 400 on tablets and desktops.
int captionWidthFor(double screenWidth, ScreenSize size)
{
    double width = screenWidth - 156;
    if (size != ScreenSize::mobile)
        width -= 400;
    return std::max(48, static_cast<int>(width));
}

} // namespace

NavigationListTile::NavigationListTile(Options options, QWidget *parent)
    : QFrame(parent), m_options(std::move(options)), m_caption(new ElidingLabel(QString(), 1))
{
    setObjectName(QStringLiteral("navigationListTile_") + m_options.uriPath);
    setCursor(Qt::PointingHandCursor);
    KeyboardTap::enable(this, m_options.label.value_or(foundation::getCapitalWords(m_options.uriPath)), [this] { task::detach(tap()); });
    const double f = DeviceDetails::defaultFontSize();
    setFixedHeight(qRound(3 * f));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 1); // the bottom pixel is the line under the row
    row->setSpacing(0);
    const int iconSize = qRound(1.5 * f);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("tileIcon"));
    icon->setFixedWidth(iconSize);
    if (!m_options.icon.isEmpty())
        icon->setPixmap(MaterialIcon::pixmap(m_options.icon, iconSize,
                                             SettingsState::schemeColor(ColorSchemes::icon, QColor(0x0D, 0x3B, 0x53))));
    row->addWidget(icon);

    m_caption->setObjectName(QStringLiteral("tileCaption"));
    // A caption longer than its box ends in "…" with the whole caption as its tip, not cut off
    // mid-word (a phone's row has room for about 25 letters).
    m_caption->setFullText(caption());
    const TextStyle style = m_options.textStyle.value_or(DeviceDetails::normalText());
    // A font and a colour, not a style sheet: one of its own costs each row a style, parsed and polished.
    m_caption->setFont(style.font(m_caption->font()));
    if (style.color)
        KitStyle::setTextColor(m_caption, *style.color);
    m_caption->setContentsMargins(16, 0, 0, 0);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_caption);
    row->addStretch(1);

    QWidget *trailing = m_options.trailing;
    if (!trailing) {
        auto *arrow = new QLabel;
        arrow->setPixmap(MaterialIcon::pixmap(QStringLiteral("keyboard_arrow_right"), iconSize, QColor(0x60, 0x7D, 0x8B)));
        trailing = arrow;
    }
    trailing->setObjectName(QStringLiteral("tileTrailing"));
    row->addWidget(trailing);
    m_options.trailing = trailing;
}

QString NavigationListTile::caption() const
{
    return m_options.label ? *m_options.label : foundation::getCapitalWords(m_options.uriPath);
}

QCoro::Task<> NavigationListTile::tap()
{
    if (!m_options.onTap)
        co_return;
    // Copies: the row may be gone before the action ends (it often opens another page).
    const OnTap onTap = m_options.onTap;
    std::optional<NavigationTapValues> values;
    if (!m_options.simpleTap) {
        values = NavigationTapValues{.index = m_options.index,
                                     .uriPath = m_options.uriPath,
                                     .module = m_options.module,
                                     .entityType = m_options.entityType,
                                     .entityDefinition = m_options.entityDefinition,
                                     .menuPath = m_options.menuPath,
                                     .isCloud = m_options.isCloud};
    }
    auto task = onTap(this, std::move(values));
    co_await std::move(task);
}

void NavigationListTile::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

// Painted, not a style sheet: a style sheet of its own costs every row a style of its own and a
// parse and polish of the sheet, a millisecond per row of the first screen.
void NavigationListTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A focused row is shaded, a pressed one amber; a thin blue-grey line closes every row.
    if (hasFocus())
        painter.fillRect(rect(), QColor(0, 0, 0, 15));
    else if (m_pressed)
        painter.fillRect(rect(), QColor(255, 215, 64, 90));
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(96, 125, 139, 110));
}

void NavigationListTile::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        setPressed(true);
}

void NavigationListTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    setPressed(false);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        task::detach(tap());
}

void NavigationListTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const DeviceDetails::Metrics &m = DeviceDetails::metrics();
    m_caption->setMaximumWidth(captionWidthFor(m.deviceWidth > 0 ? m.deviceWidth : width(), m.size));
}
