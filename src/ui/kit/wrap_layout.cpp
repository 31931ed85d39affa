/*
 * Places layout items in lines that wrap at the available width. One routine, arrange(), both
 * measures and places: heightForWidth() runs it without touching the items, and setGeometry() runs
 * it again to move them, so the height promised matches the lines laid out. The layout owns its
 * items, and every removal goes through takeAt().
 */
#include "ui/kit/wrap_layout.h"

#include <QWidget>

#include <algorithm>

WrapLayout::WrapLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int WrapLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    // Out of range gives null, which Qt's layout code takes as the end of the items.
    return m_items.value(index);
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations WrapLayout::expandingDirections() const
{
    return {};
}

bool WrapLayout::hasHeightForWidth() const
{
    return true;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing goes only between items: widths 40 and 40 with spacing 10 give 90.
        width += item->sizeHint().width() + (width > 0 ? m_hSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void WrapLayout::clear()
{
    while (QLayoutItem *item = takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() waits for the event loop, so the widget is hidden now to vanish at
            // once.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    invalidate();
}

int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than a line gets the whole line, and the height it needs at that width.
        QSize size = item->sizeHint();
        if (size.width() > area.width() && area.width() > 0)
            size.setWidth(area.width());
        // A line never squeezes an item below its minimum height.
        if (item->hasHeightForWidth())
            size.setHeight(std::max(item->heightForWidth(size.width()), item->minimumSize().height()));
        // right() is the last pixel inside, hence the + 1. With width 100 and spacing 10, items of
        // 40 start at 0 and 50; the third would run from 100 to 140, so it wraps. The first item
        // of a line never wraps, whatever its width.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    const QMargins m = contentsMargins();
    // y already contains the top margin, so only the bottom one is added.
    return y + lineHeight - rect.y() + m.bottom();
}
