#pragma once

// The point of sale's catalogue done bare, the yardstick of its benchmarks, and the products a
// benchmark keeps on the device.
#include "core/db/db_connection.h"
#include "ui/pos/pos_catalogue_view.h"

#include <QHBoxLayout>
#include <QHash>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

// What the screen shows first, read bare: the category names in the order first met and the item
// numbers of the first category.
struct BareCatalogue {
    QStringList categories;
    QStringList firstCategory;
};

// The least a reader that keeps the catalogue does: every row of pos_product stepped through, each
// value copied out of SQLite as the text a Qt view shows, and the rows grouped by category.
inline BareCatalogue readBareCatalogue()
{
    sqlite3 *handle = DbConnection::instance().database().handle();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM pos_product ORDER BY rowid", -1, &st, nullptr);
    const int count = sqlite3_column_count(st);
    int categoryColumn = -1;
    int nameColumn = -1;
    int itemColumn = -1;
    for (int c = 0; c < count; ++c) {
        const std::string name = sqlite3_column_name(st, c);
        categoryColumn = name == "mdm_category_id" ? c : categoryColumn;
        nameColumn = name == "category_name" ? c : nameColumn;
        itemColumn = name == "item_number" ? c : itemColumn;
    }
    std::vector<QString> texts;
    QHash<qint64, std::vector<std::size_t>> rowsOfCategory;
    BareCatalogue catalogue;
    std::optional<qint64> first;
    for (std::size_t row = 0; sqlite3_step(st) == SQLITE_ROW; ++row) {
        for (int c = 0; c < count; ++c)
            texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                              sqlite3_column_bytes(st, c)));
        const qint64 id = sqlite3_column_int64(st, categoryColumn);
        auto category = rowsOfCategory.find(id);
        if (category == rowsOfCategory.end()) {
            category = rowsOfCategory.insert(id, {});
            catalogue.categories << texts[row * std::size_t(count) + std::size_t(nameColumn)];
            first = first.value_or(id);
        }
        category->push_back(row);
    }
    sqlite3_finalize(st);
    if (first)
        for (const std::size_t row : rowsOfCategory.value(*first))
            catalogue.firstCategory << texts[row * std::size_t(count) + std::size_t(itemColumn)];
    return catalogue;
}

// The bare read shown: the category names in a bare list beside the first category's item numbers
// as tiles of the screen's size in a bare list view, painted.
inline void showBareCatalogue()
{
    const BareCatalogue catalogue = readBareCatalogue();
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *rail = new QListWidget;
    rail->addItems(catalogue.categories);
    rail->setFixedWidth(120);
    QStringListModel model(catalogue.firstCategory);
    auto *tiles = new QListView;
    tiles->setViewMode(QListView::IconMode);
    tiles->setUniformItemSizes(true);
    tiles->setGridSize(QSize(PosTileDelegate::kTile + PosTileDelegate::kMargin, PosTileDelegate::kTile + PosTileDelegate::kMargin));
    tiles->setModel(&model);
    layout->addWidget(rail);
    layout->addWidget(tiles, 1);
    window.resize(1280, 700);
    benchmark::DoNotOptimize(window.grab().width());
}

// Replaces the products kept on the device by `count` products in `categories` categories, as a
// refresh from the ERP writes them (one transaction).
inline void keepLocalProducts(int count, int categories = 40)
{
    Database &db = DbConnection::instance().database();
    Transaction tx(db);
    db.exec("DELETE FROM pos_product");
    Statement st(db, "INSERT INTO pos_product (mdm_category_id, category_name, item_number, item_description, uom_code, "
                     "list_price, created_by, creation_date, last_updated_by, last_update_date) "
                     "VALUES (?1, ?2, ?3, ?4, 'Ea', ?5, 'bench', '2024-01-01 00:00:00.000', 'bench', '2024-01-01 00:00:00.000')");
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        st.bindAll({Value(i % categories + 1), Value("Category " + std::to_string(i % categories + 1)), Value("ITEM-" + n),
                    Value("Product " + n + " (boxed)"), Value(std::to_string(i % 997) + ".95")});
        st.run();
        st.reset();
    }
    tx.commit();
}

} // namespace bench
