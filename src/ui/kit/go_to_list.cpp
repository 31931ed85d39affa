/*
 * Shows a scrolling pop-up list whose entries come from a callback, one call per question the view
 * asks. The model answers the view's text, icon and value roles out of that callback; the pop-up
 * owns the view, sizes and places itself beside an anchor, and reports the chosen value. Construct
 * it, connect to the signal, then pop it up. It deletes itself on closing, so each showing needs a
 * new object.
 */
#include "ui/kit/go_to_list.h"

#include "core/shell/device_details.h"
#include "ui/kit/material_icon.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The entries as the view asks for them, row by row: nothing is made for a row not shown.
class GoToModel : public QAbstractListModel {
public:
    GoToModel(int count, GoToList::EntryAt entryAt, QObject *parent)
        : QAbstractListModel(parent), m_count(count), m_entryAt(std::move(entryAt))
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    [[nodiscard]] GoToListEntry entry(int row) const { return m_entryAt(row); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_count)
            return {};
        // Other roles, such as fonts or size hints, are turned away before the callback runs.
        // Text, value and icon each make the entry anew, so the callback should stay cheap.
        if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::UserRole)
            return {};
        const GoToListEntry entry = m_entryAt(index.row());
        if (role == Qt::DisplayRole)
            return entry.label;
        if (role == Qt::UserRole)
            return entry.value;
        // A few icons serve every entry: each is drawn once.
        auto found = m_icons.find(entry.icon);
        // The cache is keyed by icon name alone: size and colour are those of the first drawing,
        // kept as long as the model lives.
        if (found == m_icons.end())
            found = m_icons.insert(entry.icon, MaterialIcon::icon(entry.icon, qRound(DeviceDetails::defaultFontSize()),
                                                                  QColor(0, 0, 0, 115)));
        return *found;
    }

private:
    int m_count;
    GoToList::EntryAt m_entryAt;
    mutable QHash<QString, QIcon> m_icons;
};

} // namespace

GoToList::GoToList(int count, EntryAt entryAt, QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("goToList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_view = new QListView;
    m_view->setObjectName(QStringLiteral("goToListView"));
    // Every row is as high as the first: the view lays out 10,000 rows without asking each.
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view is the model's parent, so both go together. The cast in popUpUnder() relies on this
    // being a GoToModel.
    m_view->setModel(new GoToModel(count, std::move(entryAt), m_view));
    layout->addWidget(m_view);
    connect(m_view, &QListView::activated, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
}

// A row outside the list gives an invalid index: nothing is emitted and the list stays open.
void GoToList::choose(int row)
{
    const QModelIndex index = m_view->model()->index(row, 0);
    if (!index.isValid())
        return;
    const int value = index.data(Qt::UserRole).toInt();
    // Closing only schedules the deletion, so the object is still alive to emit, and the pop-up is
    // already hidden when receivers run.
    close();
    Q_EMIT chosen(value);
}

void GoToList::popUpUnder(QWidget *anchor, int row)
{
    const QRect screen = anchor && anchor->screen() ? anchor->screen()->availableGeometry()
                                                    : QGuiApplication::primaryScreen()->availableGeometry();
    const QWidget *window = anchor ? anchor->window() : nullptr;
    // An empty list has no row to measure and answers -1; the floor of 1 keeps the sums below
    // positive.
    const int rowHeight = qMax(m_view->sizeHintForRow(0), 1);
    const int rows = m_view->model()->rowCount();
    // Half the window's height, but at least three rows. With 20-pixel rows and a 600-pixel window
    // the limit is 300: 10 rows take 204 pixels, 10,000 rows take 300 and scroll.
    const int most = qMax(rowHeight * 3, (window ? window->height() : screen.height()) / 2);
    const int height = qMin(rows * rowHeight + 4, most);
    // As wide as the last entry, the longest of a list of numbered lines: no row is read to size it.
    const GoToListEntry last = rows > 0 ? static_cast<GoToModel *>(m_view->model())->entry(rows - 1) : GoToListEntry{};
    const int width = qMax(240, m_view->fontMetrics().horizontalAdvance(last.label) + rowHeight + 48);
    resize(width, height);
    // Lines up the right edges: a 240-pixel list under a 100-pixel anchor starts 140 pixels left
    // of it.
    QPoint at = anchor ? anchor->mapToGlobal(QPoint(anchor->width() - width, anchor->height())) : screen.topLeft();
    if (at.y() + height > screen.bottom() && anchor)
        at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height);
    // The inner qMax keeps the upper bound from falling below the lower one when the list is wider
    // than the screen; the left edge then wins, as the top does in the next step.
    at.setX(qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() - width)));
    at.setY(qMax(screen.top(), at.y()));
    move(at);
    const QModelIndex current = m_view->model()->index(qBound(0, row, qMax(0, rows - 1)), 0);
    m_view->setCurrentIndex(current);
    m_view->scrollTo(current, QAbstractItemView::PositionAtCenter);
    show();
    m_view->setFocus();
}
