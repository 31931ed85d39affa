/*
 * A wrapping layout in which one routine, arrange, both measures and places: heightForWidth runs
 * it dry to get the height for a width, and setGeometry runs it for real. Sharing it keeps the
 * promised height equal to the one used.
 */
#include "ui/form/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

// The largest single item plus the margins, not a sum, since items can wrap down to one per row.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Returns the full height, margins included. Hidden widgets take no space.
int FlowLayout::arrange(const QRect &rect, bool dryRun) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        QSize size = item->sizeHint();
        // An item wider than the row takes the whole row.
        size.setWidth(std::min(size.width(), std::max(area.width(), 1)));
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
        // The first item of a row never wraps. right() is one less than the true edge, hence the +
        // 1: in a width of 100 with spacing 8, two items of 46 end at exactly 100 and share a row.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (!dryRun)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - rect.y() + m.bottom();
}
