/*
 * Lays out a set of widgets in a wrapping area as tiles or rows, with a button over its right edge
 * that switches the look. The constructor and setViews both end in draw, which detaches the views,
 * empties the wrap and puts each view into a new holder sized for the look. toggle flips the
 * stored look, then gets new views through a callback or redraws the present ones.
 */
#include "ui/navigation/navigation_fragment.h"

#include "core/shell/device_details.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/wrap_layout.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

// Members initialise in declaration order: m_options takes the moved argument first, so the look
// is read from it, and m_area exists before the layout built on it.
NavigationFragment::NavigationFragment(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_elementType(m_options.elementType), m_area(new QWidget(this)),
      m_wrap(new WrapLayout(m_area)), m_toggle(new QToolButton(this))
{
    setObjectName(QStringLiteral("navigationFragment"));
    m_area->setObjectName(QStringLiteral("navigationFragmentViews"));
    for (QWidget *view : m_options.views)
        m_views.append(view);
    m_options.views.clear();

    const double f = DeviceDetails::defaultFontSize();
    m_toggle->setObjectName(QStringLiteral("navigationFragmentToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setFixedSize(qRound(2 * f), qRound(2 * f));
    m_toggle->setIconSize(QSize(qRound(2 * f), qRound(2 * f)));
    m_toggle->setCursor(Qt::PointingHandCursor);
    connect(m_toggle, &QToolButton::clicked, this, &NavigationFragment::toggle);
    draw();
}

QList<QWidget *> NavigationFragment::views() const
{
    QList<QWidget *> shown;
    for (const QPointer<QWidget> &view : m_views)
        if (view)
            shown << view.data();
    return shown;
}

int NavigationFragment::wrapWidth() const
{
    if (m_options.width)
        return std::max(1, qRound(*m_options.width));
    // A screen of 1920 gives 1620, an unknown one 980; the floor of 1 keeps screens narrower than
    // 300 from giving a negative width.
    const double screen = DeviceDetails::metrics().deviceWidth;
    return std::max(1, qRound((screen > 0 ? screen : 1280) - 300));
}

void NavigationFragment::setViews(QList<QWidget *> views)
{
    for (const QPointer<QWidget> &old : m_views) {
        // A view that is also in the new set is kept; the others are hidden at once because
        // deleteLater acts only back in the event loop.
        if (old && !views.contains(old.data())) {
            old->hide();
            old->deleteLater();
        }
    }
    m_views.clear();
    for (QWidget *view : views)
        m_views.append(view);
    draw();
}

void NavigationFragment::toggle()
{
    const MenuElementType look = m_elementType == MenuElementType::box ? MenuElementType::list : MenuElementType::box;
    // Stored before the callbacks run, so the draw inside setViews already uses the new look.
    m_elementType = look;
    if (m_options.onOwnerPress) {
        // The owner answers with setViews; until then the look stays as drawn.
        const auto onOwnerPress = m_options.onOwnerPress;
        onOwnerPress(m_options.title, look);
        return;
    }
    if (m_options.onPress) {
        const auto onPress = m_options.onPress;
        setViews(onPress(look));
        return;
    }
    draw();
}

void NavigationFragment::draw()
{
    const double f = DeviceDetails::defaultFontSize();
    // Take the views out of their old holders before those go.
    for (const QPointer<QWidget> &view : m_views)
        if (view)
            view->setParent(nullptr);
    m_wrap->clear();

    const bool listLook = m_elementType == MenuElementType::list;
    for (const QPointer<QWidget> &view : m_views) {
        if (!view)
            continue;
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        if (listLook) {
            // A wide row with six font sizes of room on its right.
            layout->setContentsMargins(0, 0, qRound(6 * f), 0);
            view->setFixedSize(300, qRound(3.5 * f));
        } else {
            // A square tile, half a font size of margin around and inside it.
            const int side = qRound(10 * f);
            const int half = qRound(0.5 * f);
            layout->setContentsMargins(half, half, half, half);
            // With a font size of 14 the holder is 140 square, its margins 7 and the view 126.
            view->setFixedSize(side - 2 * half, side - 2 * half);
        }
        layout->addWidget(view);
        // Losing its parent hid the view, so it needs an explicit show.
        view->show();
        m_wrap->addWidget(holder);
    }

    if (m_elementType == MenuElementType::box) {
        m_toggle->setIcon(MaterialIcon::icon(QStringLiteral("list"), qRound(2 * f), KitStyle::blueGrey));
        m_toggle->setToolTip(QStringLiteral("List View"));
    } else {
        m_toggle->setIcon(MaterialIcon::icon(QStringLiteral("view_module"), qRound(2 * f), KitStyle::blueGrey));
        m_toggle->setToolTip(QStringLiteral("Grid View"));
    }
    m_area->setFixedWidth(wrapWidth());
    m_area->setFixedHeight(std::max(m_toggle->height(), m_wrap->heightForWidth(wrapWidth())));
    m_toggle->raise();
    updateGeometry();
    // Called by hand because a redraw need not change this widget's size, and then Qt sends no
    // resize event to place the button.
    resizeEvent(nullptr);
}

int NavigationFragment::heightForWidth(int) const
{
    // The width asked about plays no part, as draw has already fixed the area's size.
    return m_area->height();
}

QSize NavigationFragment::sizeHint() const
{
    return {wrapWidth(), m_area->height()};
}

void NavigationFragment::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    m_area->move(0, 0);
    m_toggle->move(std::min(width(), m_area->width()) - 12 - m_toggle->width(), 0);
}
