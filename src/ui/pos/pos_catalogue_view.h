#pragma once

#include "core/pos/pos_bloc_cubit.h"

#include <QAbstractListModel>
#include <QListView>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

class PosOrder;
class QLabel;
class QStackedWidget;

// The products of one list as a model for the tile grid: a view, not a copy; the catalogue it
// points into is kept alive by the model.
class PosProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PriceLineRole = Qt::UserRole + 1, CategoryRole };
    explicit PosProductModel(QObject *parent = nullptr);

    // Shows `products`, which live inside `owner`.
    void setProducts(std::shared_ptr<const CategoryData> owner, PosProductPicks products);
    [[nodiscard]] const PosProduct *productAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    std::shared_ptr<const CategoryData> m_owner;
    PosProductPicks m_products;
};

// Draws a product as a 172 x 172 tile: the item number, price "/" unit of measure, and category.
class PosTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTile = 172;
    static constexpr int kMargin = 8;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The catalogue: a rail of the categories ("Categories", numbered, the chosen one starred) and the
// products of the chosen category, or of the last search, as tiles. A tap on a tile adds one unit
// of the product to the order. Tiles are painted by a list view, so thousands of products scroll
// without a widget each.
class CategoryBlockContent : public QWidget {
    Q_OBJECT
public:
    CategoryBlockContent(PosOrder *order, QWidget *parent = nullptr);

    // Shows the state's catalogue; the chosen category is kept across states.
    void render(const PosBlocState &state);
    void selectCategory(int index);
    [[nodiscard]] QListWidget *rail() const { return m_rail; }
    [[nodiscard]] QListView *grid() const { return m_grid; }
    [[nodiscard]] PosProductModel *model() const { return m_model; }
    // The text shown in place of the tiles, empty when tiles show.
    [[nodiscard]] QString message() const;
    // Adds the product of the tile at that row to the order.
    void addItemToOrderLine(int row);

    // The label of a category on the rail: its first 24 characters.
    [[nodiscard]] static QString railLabel(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRail();
    void showProducts();
    void showMessage(const QString &text);

    PosOrder *m_order;
    PosBlocState m_state;
    int m_selected = 0;
    QListWidget *m_rail;
    QStackedWidget *m_area;
    QListView *m_grid;
    PosProductModel *m_model;
    QLabel *m_message;
};
