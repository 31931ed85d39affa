/*
 * Shows the categories beside the products of the chosen one and turns a tap on a product into an
 * order line. A new state enters through render, which refills the rail if the catalogue is
 * another object; render and selectCategory both end in showProducts, which decides between tiles
 * and a message. The grid reads its tiles from PosProductModel, which holds the catalogue or
 * search result its products live in. The choice is kept as a position in the rail, not as a
 * category id, so after a change of catalogue it means whatever category stands at that place.
 */
#include "ui/pos/pos_catalogue_view.h"

#include "core/foundation/task.h"
#include "core/pos/pos_order.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The slash stays when a part is absent: price 2.50 with unit EA gives "2.50/EA", a missing unit
// "2.50/", and neither one "/".
QString posPriceLine(const PosProduct &p)
{
    return p.listPrice.value_or(QString()) + QLatin1Char('/') + p.uomCode.value_or(QString());
}

// A number in a ring, the rail's mark of a category.
QIcon posNumberIcon(int n, const QColor &color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    // The ring runs from 3 to 45 in the 48 pixel square, so its 2 pixel pen is not cut off at the
    // edge.
    painter.drawEllipse(QRectF(3, 3, 42, 42));
    QFont font = painter.font();
    // Three digits need the smaller type to fit inside the ring: 99 is still drawn at 20 pixels,
    // 100 at 14.
    font.setPixelSize(n > 99 ? 14 : 20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QString::number(n));
    return QIcon(pixmap);
}

} // namespace

PosProductModel::PosProductModel(QObject *parent) : QAbstractListModel(parent) {}

void PosProductModel::setProducts(std::shared_ptr<const CategoryData> owner, PosProductPicks products)
{
    // Owner and products have to change within one reset. Releasing the old owner may free the
    // products still listed, so no view may ask for a row until both are replaced. The reset also
    // clears the view's current index, so Enter adds nothing until a tile is current again.
    beginResetModel();
    m_owner = std::move(owner);
    m_products = products;
    endResetModel();
}

// Null for a row outside the list, which data and addItemToOrderLine rely on. The pointer leads
// into the owner's data, so don't keep it past the next setProducts.
const PosProduct *PosProductModel::productAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_products.size()))
        return nullptr;
    return &m_products[static_cast<size_t>(row)];
}

int PosProductModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a product and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_products.size());
}

QVariant PosProductModel::data(const QModelIndex &index, int role) const
{
    const PosProduct *p = productAt(index.row());
    if (!p)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return p->itemNumber.value_or(QString());
    case PriceLineRole:
        return posPriceLine(*p);
    case CategoryRole:
        return p->categoryName.value_or(QString());
    case Qt::ToolTipRole:
        // The item number steps in when the description is absent; a description that is present
        // but empty stays empty.
        return p->itemDescription.value_or(p->itemNumber.value_or(QString()));
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3")
            .arg(p->itemNumber.value_or(QString()), posPriceLine(*p), p->categoryName.value_or(QString()));
    default:
        return {};
    }
}

void PosTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses the same painter for the other cells, so pen, font and render hints are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The cell includes the gap to its neighbours on the right and below. For a cell from 0 to 180
    // the tile runs from 0.5 to 171.5; the half pixels put the 1 pixel outline on whole pixels.
    const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -kMargin - 0.5, -kMargin - 0.5);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const QColor accent = KitStyle::headerBg();
    QColor fill = hovered ? QColor(0xEC, 0xEF, 0xF1) : QColor(Qt::white);
    QPainterPath path;
    path.addRoundedRect(tile, 5, 5);
    painter->fillPath(path, fill);
    painter->setPen(QPen(focused ? accent : QColor(0xB0, 0xBE, 0xC5), focused ? 2 : 1));
    painter->drawPath(path);

    const QRectF inner = tile.adjusted(8, 8, -8, -8);
    const double unit = DeviceDetails::defaultFontSize();
    QFont main = option.font;
    main.setPixelSize(qRound(unit));
    main.setBold(true);
    QFont second = option.font;
    second.setPixelSize(qRound(unit * 0.85));
    QFont third = option.font;
    third.setPixelSize(qRound(unit * 0.8));

    const QString item = index.data(Qt::DisplayRole).toString();
    const QString price = index.data(PosProductModel::PriceLineRole).toString();
    const QString category = index.data(PosProductModel::CategoryRole).toString();
    const QFontMetrics mainMetrics(main);
    // The item number and the price are placed from the middle, the category from the bottom edge.
    // The number's box ends 0.3 of its line height above the middle, and the price's box starts
    // 0.2 of its own above it, so changing one factor can make the texts overlap.
    const double middle = inner.center().y();
    painter->setPen(QColor(0x26, 0x32, 0x38));
    painter->setFont(main);
    painter->drawText(QRectF(inner.left(), middle - mainMetrics.height() * 1.5, inner.width(), mainMetrics.height() * 1.2),
                      Qt::AlignCenter, mainMetrics.elidedText(item, Qt::ElideRight, qRound(inner.width())));
    painter->setFont(second);
    painter->setPen(accent);
    const QFontMetrics secondMetrics(second);
    painter->drawText(QRectF(inner.left(), middle - secondMetrics.height() * 0.2, inner.width(), secondMetrics.height() * 1.2),
                      Qt::AlignCenter, secondMetrics.elidedText(price, Qt::ElideRight, qRound(inner.width())));
    painter->setFont(third);
    painter->setPen(QColor(0x60, 0x7D, 0x8B));
    const QFontMetrics thirdMetrics(third);
    painter->drawText(QRectF(inner.left(), inner.bottom() - thirdMetrics.height() * 1.4, inner.width(), thirdMetrics.height() * 1.2),
                      Qt::AlignCenter, thirdMetrics.elidedText(category, Qt::ElideRight, qRound(inner.width())));
    painter->restore();
}

// Has to agree with the grid size set in CategoryBlockContent, or the tiles no longer fill their
// cells.
QSize PosTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {kTile + kMargin, kTile + kMargin};
}

// The order is borrowed and has to outlive the taps. Widgets created here without a parent get one
// when a layout or the stack takes them.
CategoryBlockContent::CategoryBlockContent(PosOrder *order, QWidget *parent)
    : QWidget(parent)
    , m_order(order)
    , m_rail(new QListWidget)
    , m_area(new QStackedWidget)
    , m_grid(new QListView)
    , m_model(new PosProductModel(this))
    , m_message(new QLabel)
{
    setObjectName(QStringLiteral("posCatalogue"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 0, 0);
    layout->setSpacing(0);

    auto *railBox = new QWidget;
    auto *railLayout = new QVBoxLayout(railBox);
    railLayout->setContentsMargins(0, 0, 4, 0);
    auto *leading = new QLabel(QStringLiteral("Categories"));
    leading->setObjectName(QStringLiteral("posCategoriesTitle"));
    leading->setAlignment(Qt::AlignCenter);
    leading->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(KitStyle::rgba(KitStyle::headerBg())));
    railLayout->addWidget(leading);
    m_rail->setObjectName(QStringLiteral("posCategoryRail"));
    m_rail->setAccessibleName(QStringLiteral("Categories"));
    m_rail->setFixedWidth(112);
    m_rail->setIconSize(QSize(32, 32));
    m_rail->setViewMode(QListView::ListMode);
    m_rail->setFlow(QListView::TopToBottom);
    m_rail->setWordWrap(true);
    m_rail->setTextElideMode(Qt::ElideNone);
    m_rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rail->setFrameShape(QFrame::NoFrame);
    m_rail->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } "
                                         "QListWidget::item { padding: 4px 0; border-radius: 8px; } "
                                         "QListWidget::item:selected { background: %1; color: black; }")
                              .arg(KitStyle::rgba(QColor(0xCF, 0xD8, 0xDC))));
    // Row -1 means that no row is current and is no choice. The comparison with m_selected keeps a
    // row that is already chosen from being drawn again.
    connect(m_rail, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_selected)
            selectCategory(row);
    });
    railLayout->addWidget(m_rail, 1);
    layout->addWidget(railBox);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("color: #CFD8DC; background: #CFD8DC;"));
    layout->addWidget(divider);

    m_grid->setObjectName(QStringLiteral("posProductGrid"));
    m_grid->setAccessibleName(QStringLiteral("Products"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new PosTileDelegate(m_grid));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    // Lets the view measure one tile and use that size for the rest, which holds because sizeHint
    // is constant.
    m_grid->setUniformItemSizes(true);
    m_grid->setLayoutMode(QListView::Batched);
    // Tiles are laid out 500 at a time with event handling in between, so 1200 products take three
    // passes and the window stays responsive.
    m_grid->setBatchSize(500);
    m_grid->setSpacing(0);
    m_grid->setGridSize(QSize(PosTileDelegate::kTile + PosTileDelegate::kMargin, PosTileDelegate::kTile + PosTileDelegate::kMargin));
    // Shown even for a short list, so the width for tiles, and with it the number of columns,
    // stays the same from one category to the next.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->verticalScrollBar()->setSingleStep(24);
    // A tap acts at once and leaves no selection. The current index still moves with the arrow
    // keys, and eventFilter depends on it.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setMouseTracking(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; padding-left: 8px; }"));
    // A click, and Enter or Space on the focused tile, add the product; a double click is two taps.
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { addItemToOrderLine(index.row()); });
    m_grid->installEventFilter(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_message->setObjectName(QStringLiteral("posProductsMessage"));
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(8, 64, 8, 8);
    m_area->addWidget(m_grid);
    m_area->addWidget(m_message);
    layout->addWidget(m_area, 1);
}

// Sees the grid's keys before the view does. A handled key is swallowed, so the view does not act
// on it as well; without a current tile the key passes on as usual.
bool CategoryBlockContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_grid->currentIndex().isValid()) {
            addItemToOrderLine(m_grid->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString CategoryBlockContent::railLabel(const QString &name) { return name.left(24); }

// The label keeps its last text after tiles return, so the page on show decides, not the text.
QString CategoryBlockContent::message() const { return m_area->currentWidget() == m_message ? m_message->text() : QString(); }

void CategoryBlockContent::render(const PosBlocState &state)
{
    // Compared before m_state is overwritten, and by pointer: equal data in a new object counts as
    // a change. A state with the same catalogue, such as a search result, leaves the rail alone.
    const bool catalogueChanged = !m_state.categoryData || m_state.categoryData != state.categoryData;
    m_state = state;
    if (catalogueChanged)
        fillRail();
    showProducts();
}

void CategoryBlockContent::fillRail()
{
    // Clearing and refilling move the current row, and the rail's handler would take that for a
    // choice by the user. render draws the products itself afterwards.
    const QSignalBlocker block(m_rail);
    m_rail->clear();
    const QColor mark = KitStyle::headerBg();
    if (!m_state.categoryData)
        return;
    int n = 0;
    for (const Category &category : m_state.categoryData->categories) {
        ++n;
        auto *item = new QListWidgetItem(posNumberIcon(n, mark), railLabel(category.name));
        item->setTextAlignment(Qt::AlignCenter);
        item->setToolTip(category.name);
        item->setSizeHint(QSize(104, 72));
        item->setData(Qt::AccessibleTextRole, category.name);
        m_rail->addItem(item);
    }
    // The position outlives the catalogue. With position 5 kept and only three categories, no row
    // is marked, and showProducts reports "UnKnown : -1".
    if (m_selected < m_rail->count())
        m_rail->setCurrentRow(m_selected);
    // The chosen category carries a star in place of its number.
    if (QListWidgetItem *chosen = m_rail->item(m_selected))
        chosen->setIcon(MaterialIcon::icon(QStringLiteral("star"), 32, mark));
}

void CategoryBlockContent::selectCategory(int index)
{
    const QColor mark = KitStyle::headerBg();
    // The old row gets its number back before m_selected is overwritten: position 2 shows the
    // number 3 again.
    if (QListWidgetItem *old = m_rail->item(m_selected))
        old->setIcon(posNumberIcon(m_selected + 1, mark));
    m_selected = index;
    if (QListWidgetItem *chosen = m_rail->item(m_selected)) {
        chosen->setIcon(MaterialIcon::icon(QStringLiteral("star"), 32, mark));
        // After a click the row is already current, but a call from code has to move it, without
        // the handler answering.
        const QSignalBlocker block(m_rail);
        m_rail->setCurrentRow(m_selected);
    }
    showProducts();
}

void CategoryBlockContent::showMessage(const QString &text)
{
    // Emptying the model also lets go of the catalogue or search result it held, and productAt
    // then finds no product for any row.
    m_model->setProducts(nullptr, {});
    m_message->setText(text);
    m_area->setCurrentWidget(m_message);
}

void CategoryBlockContent::showProducts()
{
    const std::shared_ptr<const CategoryData> &catalogue = m_state.categoryData;
    // No catalogue, or one without categories, has no category to name.
    if (!catalogue || catalogue->categories.empty()) {
        showMessage(QStringLiteral("No products found"));
        return;
    }
    // These stand when the chosen position lies past the last category, and they appear in the
    // message below.
    QString name = QStringLiteral("UnKnown");
    qint64 id = -1;
    if (catalogue && m_selected < static_cast<int>(catalogue->categories.size())) {
        name = catalogue->categories[static_cast<size_t>(m_selected)].name;
        id = catalogue->categories[static_cast<size_t>(m_selected)].id;
    }
    const Category *category = catalogue ? catalogue->category(id) : nullptr;
    // Comes before the search branch, so a search result too is shown only while the chosen
    // position leads to a category with an id above 0.
    if (!category || category->id <= 0) {
        showMessage(QStringLiteral("No products found for ") + name + QStringLiteral(" : ") + QString::number(id));
        return;
    }
    // A search result stands in for the chosen category, whatever category is chosen.
    if (m_state.kind == PosBlocState::Kind::SearchCompleted) {
        if (!m_state.searchResultData || m_state.searchResultData->allProducts.empty()) {
            showMessage(QStringLiteral("No items found"));
            return;
        }
        // The picks point into the search result, not into the catalogue, so the search result has
        // to be the owner here.
        m_model->setProducts(m_state.searchResultData, m_state.searchResultData->allProducts.picks());
    } else {
        m_model->setProducts(catalogue, catalogue->productsOf(id));
    }
    m_area->setCurrentWidget(m_grid);
}

// Shared by click and key. A row without a product is ignored; if the order refuses the product,
// its reason is shown and the tap ends there, without waiting for the dialog to close.
void CategoryBlockContent::addItemToOrderLine(int row)
{
    const PosProduct *product = m_model->productAt(row);
    if (!product)
        return;
    try {
        m_order->addNewItemToOrderLine(*product);
    } catch (const PosOrderError &e) {
        task::detach(DialogServices::dialogs().showDialogMessage(this, QString::fromUtf8(e.what()), QStringLiteral("Invalid entry")));
    }
}
