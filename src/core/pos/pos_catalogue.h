#pragma once

#include "core/loader/rest_provider.h"
#include "core/pos/pos_product.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class AppInstance;
struct RestResponse;
class MenuPath;

// One product category: the mdm_category_id of its products and the category name of the first
// of them met.
struct Category {
    qint64 id = 0;
    QString name;
    friend bool operator==(const Category &, const Category &) = default;
};

// Products of one list, not copied: all of them, or those at the given positions in it. Valid
// while the list (and the positions) live.
class PosProductPicks {
public:
    PosProductPicks() = default;
    explicit PosProductPicks(const std::vector<PosProduct> &all, const std::vector<std::size_t> *positions = nullptr)
        : m_all(&all), m_positions(positions)
    {
    }
    [[nodiscard]] std::size_t size() const { return m_positions ? m_positions->size() : m_all ? m_all->size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const PosProduct &operator[](std::size_t i) const { return (*m_all)[m_positions ? (*m_positions)[i] : i]; }

private:
    const std::vector<PosProduct> *m_all = nullptr;
    const std::vector<std::size_t> *m_positions = nullptr;
};

// A list of products that holds them without copying: the catalogue's list owns every product
// once; a list picked from it (a search result) holds positions into the same products. Neither
// changes once made, so lists share their products freely.
class PosProductList {
public:
    PosProductList() = default;
    explicit PosProductList(std::vector<PosProduct> all)
        : m_products(std::make_shared<const std::vector<PosProduct>>(std::move(all)))
    {
    }

    // The products at the given positions of this list, in that order, in a list of their own.
    [[nodiscard]] PosProductList picked(std::vector<std::size_t> positions) const;
    // The products of this list: all of them, or the picked ones.
    [[nodiscard]] PosProductPicks picks() const;
    // Every product this list was picked from (all of its own when it was not picked).
    [[nodiscard]] const std::vector<PosProduct> &source() const { return m_products ? *m_products : none(); }

    [[nodiscard]] std::size_t size() const { return picks().size(); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const PosProduct &operator[](std::size_t i) const { return picks()[i]; }

    class const_iterator {
    public:
        const_iterator(const PosProductList *list, std::size_t at) : m_list(list), m_at(at) {}
        const PosProduct &operator*() const { return (*m_list)[m_at]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const PosProductList *m_list;
        std::size_t m_at;
    };
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }

    // Equal when they list equal products in the same order.
    friend bool operator==(const PosProductList &a, const PosProductList &b);

private:
    static const std::vector<PosProduct> &none();

    std::shared_ptr<const std::vector<PosProduct>> m_products;
    std::shared_ptr<const std::vector<std::size_t>> m_positions; // null: every product
};

// The catalogue the point of sale shows: the categories in the order first met, each one's
// products in fetch order, and every product in fetch order. Each product is kept once, in
// allProducts; a category holds the positions of its products there. A copy shares the products.
struct CategoryData {
    std::vector<Category> categories;
    QHash<qint64, std::vector<std::size_t>> categoryProducts;
    PosProductList allProducts;

    // Null when the catalogue has no such category.
    [[nodiscard]] const Category *category(qint64 id) const;
    // The products of a category, in fetch order; none for a category the catalogue lacks.
    [[nodiscard]] PosProductPicks productsOf(qint64 id) const;
    [[nodiscard]] bool isEmpty() const { return categories.empty() && allProducts.empty(); }
    friend bool operator==(const CategoryData &, const CategoryData &) = default;
};

// A catalogue step that could not be done: the text says what and, for a refresh, that the
// products kept on this device were left as they were.
class PosCatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fetches the products an ERP instance publishes and groups them into a catalogue, and refills
// the local copy (pos_product) from such an instance. A provider serves one load or one refresh.
//
// Where the catalogue comes from: the ERP instance given, else the last loaded instance whose
// code is "Brelix"; with no such instance (a device without an ERP, the sample application) the
// products kept on this device are the catalogue, so the counter works offline.
class CategoryProvider {
public:
    // Answers the rows of an address on an instance; the app's is RestProvider::getData.
    using Fetch = std::function<QCoro::Task<RestRows>(QString address, std::shared_ptr<AppInstance> instance)>;

    static inline const QString kCatalogueSource = QStringLiteral("tlox/PosProductV?limit=10000");
    static inline const QString kCatalogueInstanceCode = QStringLiteral("Brelix");
    static inline const QString kSubmitted = QStringLiteral("Action is successfully submitted");

    std::shared_ptr<AppInstance> appInstance;
    QString dataSourcePathUrl;
    Fetch fetch; // empty: readRecords

    // A new provider on every call; no provider is shared between callers.
    [[nodiscard]] static CategoryProvider shared() { return {}; }

    // The catalogue (see the class comment). Throws PosCatalogueError for an instance without a
    // host, RecordTypeError for a product whose text field holds another kind of value, and
    // PosCatalogueError for a product without category id.
    [[nodiscard]] QCoro::Task<CategoryData> getCategories() const;

    // Replaces the products kept on this device by those `dataSourcePathUrl` gives on the instance
    // (its host and port, see session::getHostDetails). Every record is fetched first, each page
    // the server links; only then is pos_product emptied and refilled, in one transaction. A fetch
    // that fails or is refused, a record that is no product (no item number or category, a text
    // field holding another kind of value), or a write that fails throws PosCatalogueError saying
    // why and leaves the earlier products in place, as does a source that holds no products at all
    // (an empty list). A product whose price is no plain decimal of zero or more that a sale can
    // hold ("call us", "", "1,50", "2e3" as text, "-5", "99999999999999999999999999.99", true, an
    // object or a list, none) is left out and counted; a price sent as a JSON number is the amount
    // it says, whatever its written form (1e-05 is 0.00001). A source with no other product is
    // refused the same way. Answers kSubmitted, followed on a line of its own by leftOutText when
    // products were left out.
    [[nodiscard]] QCoro::Task<QString> updateCategoryAndProducts(std::shared_ptr<AppInstance> instance,
                                                                 QString dataSourcePathUrl) const;

    // What a refresh says of the products it left out for their price.
    [[nodiscard]] static QString leftOutText(std::size_t count);

    // Groups products by their category id (pure). Throws PosCatalogueError for a product without one.
    [[nodiscard]] static CategoryData group(std::vector<PosProduct> products);
    // The app's reader of a product source: the records of every page the server links (OData);
    // a failure with its reason for a refused, failed or web-page answer and for a first page of
    // several (an offset-paged reply saying it has more).
    [[nodiscard]] static QCoro::Task<RestRows> readRecords(QString address, std::shared_ptr<AppInstance> instance);
    // The records of a product source's reply (one page, or the pages joined), as readRecords
    // reads them, decoded on a pool thread; a failure with its reason for a web page, a reply that
    // is no JSON or one saying it holds more.
    [[nodiscard]] static QCoro::Task<RestRows> recordsOfReply(RestResponse reply, std::optional<EntityType> kind);
    // The products kept on this device, in row order, read off the window's thread. Throws DbError.
    [[nodiscard]] static QCoro::Task<std::vector<PosProduct>> localProducts();
    // The last loaded instance with the catalogue's code; null when none is (or no list is loaded).
    [[nodiscard]] static std::shared_ptr<AppInstance> catalogueInstance();

private:
    static QCoro::Task<CategoryData> load(CategoryProvider self);
    static QCoro::Task<QString> refresh(CategoryProvider self);
    // The raw record list of the source; absent when the reply holds none.
    static QCoro::Task<std::optional<Value>> fetchRecords(CategoryProvider self);
    // Empties the table and writes the products into it in one transaction, in slices that let
    // the window answer; throws PosCatalogueError on the first failure, the earlier products kept.
    static QCoro::Task<void> replaceLocalProducts(std::vector<PosProduct> products, std::shared_ptr<MenuPath> menuPath);
};
