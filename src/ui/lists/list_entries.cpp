/*
 * Shows a list of labelled, iconed entries either as rows or as a grid of tiles, and runs an
 * entry's action when it is chosen. The model holds the entries and serves label and icon name by
 * role; the delegate reads those roles and paints both layouts itself. The view owns the two and
 * switches them together through setGrid. Clicks and the Enter key meet in openRow, which reads
 * the action straight from the model's entries.
 */
#include "ui/lists/list_entries.h"

#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/material_icon.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor listIconColor()
{
    return SettingsState::schemeColor(ColorSchemes::icon, QColor(0x0D, 0x3B, 0x53));
}

} // namespace

ListEntryModel::ListEntryModel(QObject *parent) : QAbstractListModel(parent) {}

void ListEntryModel::setEntries(std::vector<ListEntry> entries)
{
    // The swap must stay between the two reset calls: they make attached views drop their indexes
    // and selection, which would otherwise refer to the old rows.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int ListEntryModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is itself an entry, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ListEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ListEntry &entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
    // The tooltip carries the whole label, which the delegate may have cut short with an ellipsis.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return entry.label;
    case IconNameRole:
        return entry.icon;
    default:
        return {};
    }
}

Qt::ItemFlags ListEntryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

ListEntryDelegate::ListEntryDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize ListEntryDelegate::gridCell()
{
    const double f = DeviceDetails::defaultFontSize();
    // A font size of 14 gives cells of 140 by 112.
    return {qRound(10 * f), qRound(8 * f)};
}

QPixmap ListEntryDelegate::iconPixmap(const QString &name, int size, const QColor &color) const
{
    // Painting asks for the same icons again and again, so each rendered pixmap is kept under its
    // name and size, such as "home/21".
    const QString key = name + QLatin1Char('/') + QString::number(size);
    auto found = m_icons.constFind(key);
    if (found != m_icons.constEnd())
        return *found;
    const QPixmap pixmap = MaterialIcon::pixmap(name, size, color);
    m_icons.insert(key, pixmap);
    return pixmap;
}

QSize ListEntryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    if (m_grid)
        return gridCell();
    // Only the height matters in practice, 42 for a font size of 14: a top-to-bottom list widens
    // its rows to the viewport.
    return {100, qRound(3 * DeviceDetails::defaultFontSize())};
}

void ListEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double f = DeviceDetails::defaultFontSize();
    const QString label = index.data(Qt::DisplayRole).toString();
    const QString icon = index.data(ListEntryModel::IconNameRole).toString();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool current = (option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected);
    const int iconSize = qRound(1.5 * f);
    QFont font = option.font;
    font.setPixelSize(qRound(DeviceDetails::normalText().size));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font);
    if (m_grid) {
        // The inset of 5 on each side leaves a gap of 10 between neighbouring tiles, as the view
        // itself sets no spacing.
        const QRectF box = QRectF(option.rect).adjusted(5, 5, -5, -5);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter->fillPath(path, hovered || current ? QColor(0xFF, 0xF8, 0xE1) : QColor(Qt::white));
        painter->setPen(QPen(QColor(96, 125, 139, 110), 1));
        painter->drawPath(path);
        const int big = qRound(2.2 * f);
        if (!icon.isEmpty())
            painter->drawPixmap(QPointF(box.center().x() - big / 2.0, box.top() + 0.8 * f),
                                iconPixmap(icon, big, listIconColor()));
        // The text starts below the icon. With a font size of 14 in a 140 by 112 cell, the box is
        // 130 by 102, the icon 31, and the text begins 46.2 below the box's top, 118 wide and 51.8
        // high.
        const QRectF text(box.left() + 6, box.top() + 0.8 * f + big + 4, box.width() - 12, box.bottom() - (box.top() + 0.8 * f + big + 4) - 4);
        painter->setPen(QColor(0x26, 0x32, 0x38));
        // The label wraps, so it is cut at the width of two lines less one font unit, which allows
        // for room lost at the line break: 118 * 2 - 14 = 222.
        const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideRight, qRound(text.width() * 2 - f));
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
        // This branch returns early and so needs its own restore() to match the save() above.
        painter->restore();
        return;
    }
    const QRect r = option.rect;
    if (hovered || current)
        painter->fillRect(r, hovered ? QColor(255, 215, 64, 60) : QColor(0, 0, 0, 15));
    painter->setPen(QPen(QColor(96, 125, 139, 110), 1));
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    const int left = r.left() + 16;
    if (!icon.isEmpty())
        painter->drawPixmap(left, r.center().y() - iconSize / 2, iconPixmap(icon, iconSize, listIconColor()));
    const QPixmap arrow = iconPixmap(QStringLiteral("keyboard_arrow_right"), iconSize, QColor(0x60, 0x7D, 0x8B));
    painter->drawPixmap(r.right() - 8 - iconSize, r.center().y() - iconSize / 2, arrow);
    // Room is kept for an icon on both sides, even when the entry has none, so labels line up.
    // With icons of 21 and a row 400 wide, the text starts at 49 and is 310 wide, ending before
    // the arrow at 370.
    const QRect text(left + iconSize + 12, r.top(), r.width() - (iconSize + 12) * 2 - 24, r.height());
    painter->setPen(QColor(0x26, 0x32, 0x38));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(label, Qt::ElideRight, text.width()));
    painter->restore();
}

ListEntryView::ListEntryView(QWidget *parent)
    : QListView(parent), m_model(new ListEntryModel(this)), m_delegate(new ListEntryDelegate(this))
{
    setObjectName(QStringLiteral("localListView"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // Lets the view measure one item and use that size for the rest, which holds because sizeHint
    // ignores the index.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
}

void ListEntryView::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return open the current row, as a click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        openRow(currentIndex().row());
        // Returning here keeps the base class from handling the same key press as well.
        return;
    }
    QListView::keyPressEvent(event);
}

void ListEntryView::setGrid(bool grid)
{
    // The delegate is switched first, since the layout done below asks it for sizes that depend on
    // the mode.
    m_delegate->setGrid(grid);
    if (grid) {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        // Icon mode lets items be dragged about by default; Static pins them to the grid.
        setMovement(QListView::Static);
        setGridSize(ListEntryDelegate::gridCell());
        setSpacing(0);
    } else {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        // An invalid size turns the fixed grid off, so rows take their height from sizeHint again.
        setGridSize(QSize());
    }
    setResizeMode(QListView::Adjust);
    doItemsLayout();
}

void ListEntryView::openRow(int row)
{
    const auto &entries = m_model->entries();
    if (row < 0 || row >= static_cast<int>(entries.size()))
        return;
    // The action may push a page that replaces this one: take a copy first.
    const std::function<void(QObject *)> open = entries[static_cast<std::size_t>(row)].open;
    // An entry without an action is shown like the others, but choosing it does nothing.
    if (open)
        open(this);
}
