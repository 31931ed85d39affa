#include "core/pos/pos_catalogue.h"

#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/db/local_data_repository.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPosCatalogue, "pontum.pos.catalogue")

namespace {

const QString kPosProductTable = QStringLiteral("pos_product");

std::vector<PosProduct> posProductsOfRecords(const Value &records)
{
    std::vector<PosProduct> products;
    if (!records.is_array())
        return products;
    products.reserve(records.size());
    for (const Value &record : records)
        products.push_back(PosProduct::fromMap(record));
    return products;
}

} // namespace

const Category *CategoryData::category(qint64 id) const
{
    for (const Category &c : categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

const std::vector<PosProduct> &CategoryData::productsOf(qint64 id) const
{
    static const std::vector<PosProduct> none;
    const auto it = categoryProducts.constFind(id);
    return it == categoryProducts.constEnd() ? none : *it;
}

CategoryData CategoryProvider::group(std::vector<PosProduct> products)
{
    CategoryData data;
    for (const PosProduct &product : products) {
        if (!product.mdmCategoryId)
            throw PosCatalogueError("the product " + product.itemNumber.value_or(QStringLiteral("(no item number)")).toStdString()
                                    + " has no category");
        const qint64 id = *product.mdmCategoryId;
        auto it = data.categoryProducts.find(id);
        if (it == data.categoryProducts.end()) {
            it = data.categoryProducts.insert(id, {});
            data.categories.push_back({id, product.categoryName.value_or(QString())});
        }
        it->push_back(product);
    }
    data.allProducts = std::move(products);
    return data;
}

std::vector<PosProduct> CategoryProvider::localProducts()
{
    DbConnection &db = DbConnection::instance();
    Statement st(db.database(), "SELECT * FROM pos_product ORDER BY rowid");
    std::vector<PosProduct> products;
    while (st.step())
        products.push_back(PosProduct::fromMap(st.row()));
    return products;
}

std::shared_ptr<AppInstance> CategoryProvider::catalogueInstance()
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    std::shared_ptr<AppInstance> found;
    if (!loaded)
        return found;
    for (const std::shared_ptr<AppInstance> &instance : *loaded)
        if (instance && instance->instanceCode == kCatalogueInstanceCode)
            found = instance;
    return found;
}

QCoro::Task<CategoryData> CategoryProvider::getCategories() const
{
    CategoryProvider self = *this;
    self.dataSourcePathUrl = kCatalogueSource;
    return load(std::move(self));
}

QCoro::Task<CategoryData> CategoryProvider::load(CategoryProvider self)
{
    if (!self.appInstance)
        self.appInstance = catalogueInstance();
    if (!self.appInstance)
        co_return group(localProducts());
    const std::optional<Value> records = co_await fetchRecords(self);
    co_return group(records ? posProductsOfRecords(*records) : std::vector<PosProduct>{});
}

QCoro::Task<std::optional<Value>> CategoryProvider::fetchRecords(CategoryProvider self)
{
    const QString host = self.appInstance ? self.appInstance->hostName.value_or(QString()) : QString();
    if (host.isEmpty())
        throw PosCatalogueError("the instance of the product catalogue has no host name");
    const QString address = host + QLatin1Char('/') + self.dataSourcePathUrl;
    Fetch fetch = self.fetch;
    if (!fetch) {
        fetch = [](QString a, std::shared_ptr<AppInstance> i) { return RestProvider::shared().getData(std::move(a), std::move(i)); };
    }
    auto task = fetch(address, self.appInstance);
    RestRows rows = co_await std::move(task);
    if (rows.failure)
        throw PosCatalogueError(rows.failure->toStdString());
    // A local: returned without copying the records.
    std::optional<Value> records = std::move(rows.rows);
    co_return records;
}

QCoro::Task<QString> CategoryProvider::updateCategoryAndProducts(std::shared_ptr<AppInstance> instance,
                                                                 QString dataSourcePathUrl) const
{
    CategoryProvider self = *this;
    self.appInstance = std::move(instance);
    self.dataSourcePathUrl = std::move(dataSourcePathUrl);
    return refresh(std::move(self));
}

QCoro::Task<QString> CategoryProvider::refresh(CategoryProvider self)
{
    // Fetched before anything is removed: a refresh that cannot reach the ERP keeps the products.
    std::optional<Value> records;
    std::optional<std::string> fetchFailure;
    try {
        records = co_await fetchRecords(self);
    } catch (const std::exception &e) {
        fetchFailure = e.what();
    }
    if (fetchFailure)
        throw PosCatalogueError("The products could not be fetched (" + *fetchFailure
                                + "); the products kept on this device are unchanged");
    if (!records || !records->is_array())
        throw PosCatalogueError("The server's answer holds no product list; the products kept on this device are unchanged");

    auto lookUp = metadata::getMenuPathFromEntityPath(kPosProductTable);
    const std::shared_ptr<MenuPath> menuPath = co_await std::move(lookUp);
    replaceLocalProducts(*records, menuPath);
    co_return kSubmitted;
}

void CategoryProvider::replaceLocalProducts(const Value &records, const std::shared_ptr<MenuPath> &menuPath)
{
    DbConnection &connection = DbConnection::instance();
    Database &db = connection.database();
    std::optional<std::string> failure;
    {
        Transaction tx(db);
        try {
            db.exec("DELETE FROM pos_product");
            if (menuPath && !menuPath->formFields.isEmpty()) {
                // The columns the menu's fields name, as far as the table has them.
                std::vector<LocalDataRepository::BulkColumn> columns;
                for (const std::shared_ptr<MenuFormField> &field : menuPath->formFields) {
                    if (!field || !field->name)
                        continue;
                    if (!connection.schema().hasColumn(db, kPosProductTable, *field->name))
                        continue;
                    columns.push_back({*field->name, field->isNotPosted.value_or(false)});
                }
                if (const std::optional<QString> bulkFailure = LocalDataRepository::massInsert(columns, records))
                    failure = bulkFailure->toStdString();
            } else {
                DbRepository repository;
                for (const Value &record : records) {
                    Value row = PosProduct::fromMap(record).toMapFromEntity();
                    const Value result = repository.newSaveEntity(row, true, kPosProductTable);
                    if (result.contains("error")) {
                        failure = result["error"].is_string() ? result["error"].get<std::string>() : result["error"].dump();
                        break;
                    }
                }
            }
            if (!failure)
                tx.commit();
        } catch (const std::exception &e) {
            failure = e.what();
        }
    }
    if (failure) {
        qCWarning(lcPosCatalogue).noquote() << "refresh of the products failed:" << QString::fromStdString(*failure);
        throw PosCatalogueError("The products could not be saved (" + *failure
                                + "); the products kept on this device are unchanged");
    }
}
