#include "core/pos/pos_catalogue.h"

#include "core/db/background_reads.h"
#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/db_repository.h"
#include "core/db/long_write.h"
#include "core/foundation/off_thread.h"
#include "core/db/local_data_repository.h"
#include "core/loader/rest_cloud_gateway.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/connectors/rest_response.h"
#include "core/net/rest_result.h"
#include "core/pos/pos_money.h"
#include "core/session/host_address.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPosCatalogue, "pontum.pos.catalogue")

namespace {

const QString kPosProductTable = QStringLiteral("pos_product");
const QString kRefreshWork = QStringLiteral("the refresh of the products");

bool isWebPage(const RestResponse &reply)
{
    const auto type = reply.headers.constFind(QStringLiteral("content-type"));
    if (type != reply.headers.cend() && type->contains(QLatin1String("html"), Qt::CaseInsensitive))
        return true;
    const QString start = reply.body.left(512).trimmed().toLower();
    return start.startsWith(QLatin1String("<!doctype html")) || start.startsWith(QLatin1String("<html"));
}

// The plain decimal text of a JSON number ("0.00001" for 1e-05, "2000" for 2e3), so a price sent
// as a number is the amount it says whatever its written form. Absent for a number whose plain
// text would run past 40 digits: no sale holds it.
std::optional<QString> plainDecimalOf(const Value &number)
{
    if (number.is_number_integer())
        return QString::fromStdString(number.dump());
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(-?)([0-9]+)(?:\\.([0-9]+))?(?:[eE]([+-]?[0-9]+))?")));
    const QRegularExpressionMatch match = form.match(QString::fromStdString(number.dump()));
    if (!match.hasMatch())
        return std::nullopt; // NaN and infinities are written as null
    const QString whole = match.captured(2);
    const QString digits = whole + match.captured(3);
    const qsizetype point = whole.size() + match.captured(4).toLongLong();
    if (point > 40 || point < -40)
        return std::nullopt;
    QString text;
    if (point <= 0)
        text = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        text = digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')) && text.at(1) != QLatin1Char('.'))
        text.remove(0, 1);
    // 2e3 is written 2000.0 by the reader: the fraction's trailing zeros say nothing.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return match.captured(1) + text;
}

// Whether a product's price is an amount it may be sold at: a plain decimal of zero or more
// ("2.50", "0", "12") that a sale can hold. Anything else ("call us", "", "NaN", "1,50", "2e3" as
// text, "-5", "99999999999999999999999999.99") would sell as 0.00, below zero or clamped.
bool isPlainAmount(const std::optional<QString> &price)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?")));
    return price && plain.match(price->trimmed()).hasMatch() && Money::parse(*price).has_value();
}

// A product record of a source, read as PosProduct reads a map (either key of each field), and
// whether its price is an amount. A price may come as a JSON number (OData V4 and most JSON
// services write amounts so): it is kept as its plain decimal text, the text a price sent as text
// keeps. A price of another kind (a flag, an object, a list) is no amount: the product is read
// without it, to be left out and counted, never to refuse the whole source.
struct SourceProduct {
    PosProduct product;
    bool priceIsAmount = false;
};

SourceProduct productOfSource(Value &record)
{
    bool priceOfOtherKind = false;
    for (const char *key : {"listPrice", "list_price"}) {
        const auto price = record.find(key);
        if (price == record.end() || price->is_string() || price->is_null())
            continue;
        const std::optional<QString> text = price->is_number() ? plainDecimalOf(*price) : std::nullopt;
        if (text) {
            *price = toStd(*text);
        } else {
            priceOfOtherKind = true;
            *price = nullptr;
        }
    }
    SourceProduct read{PosProduct::fromMap(record)};
    read.priceIsAmount = !priceOfOtherKind && isPlainAmount(read.product.listPrice);
    return read;
}

// The products of a source that the counter may sell, and how many were left out for their price.
struct CheckedProducts {
    std::vector<PosProduct> products;
    std::size_t withoutAmount = 0;
};

// The products of a source's records, each read once; why a record is no product the counter can
// sell throws PosCatalogueError naming the record. A product whose price is no amount is left out
// and counted. What a refresh stores is what was checked here.
CheckedProducts checkedProducts(Value &records)
{
    CheckedProducts checked;
    std::vector<PosProduct> &products = checked.products;
    products.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        Value &record = records[i];
        QString why;
        bool priceIsAmount = false;
        if (!record.is_object()) {
            why = QStringLiteral("it is not a record");
        } else {
            try {
                SourceProduct read = productOfSource(record);
                priceIsAmount = read.priceIsAmount;
                products.push_back(std::move(read.product));
            } catch (const std::exception &e) {
                why = QString::fromUtf8(e.what());
            }
        }
        if (why.isEmpty()) {
            const PosProduct &product = products.back();
            if (!product.itemNumber || product.itemNumber->trimmed().isEmpty())
                why = QStringLiteral("it has no item number");
            else if (!product.mdmCategoryId)
                why = QStringLiteral("the product %1 has no category").arg(*product.itemNumber);
        }
        if (!why.isEmpty())
            throw PosCatalogueError(QStringLiteral("The source's records are not products (record %1: %2); the products "
                                                   "kept on this device are unchanged")
                                        .arg(i + 1)
                                        .arg(why)
                                        .toStdString());
        if (!priceIsAmount) {
            products.pop_back();
            ++checked.withoutAmount;
        }
    }
    // A source none of whose prices is an amount would leave the counter nothing to sell.
    if (products.empty() && checked.withoutAmount > 0)
        throw PosCatalogueError(QStringLiteral("None of the source's %1 products has a price that is an amount; the "
                                               "products kept on this device are unchanged")
                                    .arg(checked.withoutAmount)
                                    .toStdString());
    return checked;
}

// The products the counter shows, a price sent as a number read as the amount it is; a product
// whose price is no amount shows without one, and the order refuses to sell it.
std::vector<PosProduct> posProductsOfRecords(Value &records)
{
    std::vector<PosProduct> products;
    if (!records.is_array())
        return products;
    products.reserve(records.size());
    for (Value &record : records)
        products.push_back(productOfSource(record).product);
    return products;
}

// Writes products into pos_product through the given columns (those of the product menu's fields
// that the table has, the id and fields not posted left out), binding each product's own members:
// no row is built per product. An absent value is written as an empty text, as the generic bulk
// insert writes it. Throws on a failure.
class ProductInsert {
public:
    explicit ProductInsert(const QStringList &columns)
    {
        DbConnection &connection = DbConnection::instance();
        Database &db = connection.database();
        for (const QString &column : columns)
            m_fields.push_back(config_record::fieldOf(PosProduct::fields(), column.toStdString()));
        if (m_fields.empty())
            return;
        m_statement.emplace(db, connection.schema().insertSql(db, kPosProductTable, columns).toStdString());
        m_texts.resize(m_fields.size());
    }

    void write(const PosProduct &product)
    {
        if (!m_statement)
            return;
        Statement &st = *m_statement;
        for (std::size_t k = 0; k < m_fields.size(); ++k) {
            const int index = static_cast<int>(k) + 1;
            const Field *field = m_fields[k];
            if (field && field->text && product.*field->text) {
                // In UTF-8, alive until the row has been written.
                m_texts[k] = (product.*field->text)->toUtf8();
                st.bindKeptText(index, std::string_view(m_texts[k].constData(), static_cast<std::size_t>(m_texts[k].size())));
            } else if (field && field->integer && product.*field->integer) {
                st.bindInt64(index, *(product.*field->integer));
            } else {
                st.bindKeptText(index, std::string_view(""));
            }
        }
        st.run();
        st.reset();
    }

private:
    using Field = config_record::ConfigField<PosProduct>;
    std::vector<const Field *> m_fields;
    std::vector<QByteArray> m_texts;
    std::optional<Statement> m_statement;
};

// The records of a product source's reply, moved out of the decoded reply (never copied).
RestRows decodedRecords(const RestResponse &reply, std::optional<EntityType> kind)
{
    if (isWebPage(reply))
        return RestRows{std::nullopt, QStringLiteral("the server answered with a web page (often a sign-in page) "
                                                     "instead of the product list")};
    std::optional<Value> decoded = value::parse(reply.body);
    if (!decoded)
        return RestRows{std::nullopt, QStringLiteral("the server's answer could not be read (it is not JSON)")};
    // A reply that still says more follows (in a shape no paging style reads) is not the catalogue.
    const auto says = [&decoded](const char *key, bool flag) {
        const Value *found = value::find(*decoded, key);
        return found && found->is_boolean() && found->get<bool>() == flag;
    };
    if (says("hasMore", true) || says("done", false))
        return RestRows{std::nullopt, QStringLiteral("the server holds more products than its answer carries; "
                                                     "ask for them in one answer (a larger limit)")};
    Value rows = std::move(net::getDataFromRestResult(std::move(*decoded), kind)["items"]);
    return RestRows{rows.is_null() ? std::nullopt : std::optional<Value>(std::move(rows)), std::nullopt};
}

} // namespace

const Category *CategoryData::category(qint64 id) const
{
    for (const Category &c : categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

PosProductPicks CategoryData::productsOf(qint64 id) const
{
    static const std::vector<std::size_t> none;
    const auto it = categoryProducts.constFind(id);
    return PosProductPicks(allProducts.source(), it == categoryProducts.constEnd() ? &none : &*it);
}

PosProductList PosProductList::picked(std::vector<std::size_t> positions) const
{
    PosProductList list;
    list.m_products = m_products;
    if (m_positions)
        for (std::size_t &at : positions)
            at = (*m_positions)[at];
    list.m_positions = std::make_shared<const std::vector<std::size_t>>(std::move(positions));
    return list;
}

PosProductPicks PosProductList::picks() const { return PosProductPicks(source(), m_positions.get()); }

const std::vector<PosProduct> &PosProductList::none()
{
    static const std::vector<PosProduct> empty;
    return empty;
}

bool operator==(const PosProductList &a, const PosProductList &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

CategoryData CategoryProvider::group(std::vector<PosProduct> products)
{
    CategoryData data;
    for (std::size_t at = 0; at < products.size(); ++at) {
        const PosProduct &product = products[at];
        if (!product.mdmCategoryId)
            throw PosCatalogueError("the product " + product.itemNumber.value_or(QStringLiteral("(no item number)")).toStdString()
                                    + " has no category");
        const qint64 id = *product.mdmCategoryId;
        auto it = data.categoryProducts.find(id);
        if (it == data.categoryProducts.end()) {
            it = data.categoryProducts.insert(id, {});
            data.categories.push_back({id, product.categoryName.value_or(QString())});
        }
        it->push_back(at);
    }
    data.allProducts = PosProductList(std::move(products));
    return data;
}

QCoro::Task<std::vector<PosProduct>> CategoryProvider::localProducts()
{
    DbConnection &db = DbConnection::instance();
    auto products = std::make_shared<std::vector<PosProduct>>();
    {
        // Made once at its size: a product is large, and growing the list moved every one made.
        Statement count(db.database(), "SELECT COUNT(*) FROM pos_product");
        if (count.step() && count.column(0).is_number_integer())
            products->reserve(static_cast<size_t>(std::max<qint64>(0, count.column(0).get<qint64>())));
    }
    // Reading ten thousand products held the window 50-80 ms: they are read, and made into
    // products, on the reading thread. One row map is refilled for every row, and each product is
    // read in place by the reader of fromMap.
    BackgroundReads::Read read;
    read.path = db.dbPath();
    read.sql = "SELECT * FROM pos_product ORDER BY rowid";
    read.eachRow = [products](const Value &row) { config_record::readFields(products->emplace_back(), row); };
    auto reading = BackgroundReads::run(std::move(read));
    const BackgroundReads::Answer answer = co_await std::move(reading);
    if (answer.stopped)
        throw DbError(QStringLiteral("the database was closed while the products were read"));
    if (answer.error)
        throw DbError(*answer.error);
    co_return std::move(*products);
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
    if (!self.appInstance) {
        auto reading = localProducts();
        co_return group(co_await std::move(reading));
    }
    std::optional<Value> records = co_await fetchRecords(self);
    co_return group(records ? posProductsOfRecords(*records) : std::vector<PosProduct>{});
}

QCoro::Task<RestRows> CategoryProvider::readRecords(QString address, std::shared_ptr<AppInstance> instance)
{
    const std::optional<EntityType> kind = instance ? instance->type : std::nullopt;
    // Every page the server links, in whichever style it pages: a server's page cap never passes
    // for the whole catalogue.
    // The catalogue's configured data source.
    auto read = RestCloudGateway::getWholeSet(std::move(instance), ConfiguredAddress::fromConfiguration(address));
    const std::optional<RestResponse> reply = co_await std::move(read);
    if (!reply)
        co_return RestRows{std::nullopt, QStringLiteral("the server gave no answer")};
    if (!reply->isSuccess()) {
        const bool refused = reply->statusCode == 401 || reply->statusCode == 403 || reply->statusCode == 407;
        co_return RestRows{std::nullopt, refused ? QStringLiteral("the server refused the request (HTTP %1); sign in again "
                                                                  "or ask for access to the product list")
                                                       .arg(reply->statusCode)
                                                 : QStringLiteral("the server answered HTTP %1").arg(reply->statusCode)};
    }
    auto decoding = recordsOfReply(*reply, kind);
    co_return co_await std::move(decoding);
}

QCoro::Task<RestRows> CategoryProvider::recordsOfReply(RestResponse reply, std::optional<EntityType> kind)
{
    // Decoding thousands of products takes longer than a turn of the window: pure data, so on a
    // pool thread.
    auto decoding = task::offThread([reply = std::move(reply), kind] { return decodedRecords(reply, kind); });
    co_return co_await std::move(decoding);
}

QCoro::Task<std::optional<Value>> CategoryProvider::fetchRecords(CategoryProvider self)
{
    // The one host rule: a port the instance keeps apart from its host name is part of the address.
    const std::optional<QString> host =
        self.appInstance ? session::getHostDetails(self.appInstance->type.value_or(EntityType::Others), self.appInstance.get())
                         : std::nullopt;
    if (!host || self.appInstance->hostName.value_or(QString()).isEmpty())
        throw PosCatalogueError("the instance of the product catalogue has no host name");
    const QString address = *host + QLatin1Char('/') + self.dataSourcePathUrl;
    Fetch fetch = self.fetch;
    if (!fetch)
        fetch = &CategoryProvider::readRecords;
    auto task = fetch(address, self.appInstance);
    RestRows rows = co_await std::move(task);
    if (rows.failure)
        throw PosCatalogueError(rows.failure->toStdString());
    // A local: returned without copying the records.
    std::optional<Value> records = std::move(rows.rows);
    co_return records;
}

QString CategoryProvider::leftOutText(std::size_t count)
{
    return QStringLiteral("%1 products were left out: their price is not an amount").arg(count);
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
    // An empty list is no catalogue: a source emptied by mistake, or a server that answers an empty
    // list where it means "no right to see this", would leave the counter nothing to sell.
    if (records->empty())
        throw PosCatalogueError("The source holds no products; the products kept on this device are unchanged");
    // A source of other records (orders, items without an item number) is no catalogue: replacing
    // the products with it would leave the counter nothing to sell. Checking thousands of records
    // takes longer than a turn of the window: pure data, so on a pool thread.
    auto checking = task::offThread([records = std::move(*records)]() mutable { return checkedProducts(records); });
    records.reset();
    CheckedProducts checked = co_await std::move(checking);

    auto lookUp = metadata::getMenuPathFromEntityPath(kPosProductTable);
    std::shared_ptr<MenuPath> menuPath = co_await std::move(lookUp);
    auto writing = replaceLocalProducts(std::move(checked.products), std::move(menuPath));
    co_await std::move(writing);
    if (checked.withoutAmount > 0)
        co_return kSubmitted + QLatin1Char('\n') + leftOutText(checked.withoutAmount);
    co_return kSubmitted;
}

QCoro::Task<void> CategoryProvider::replaceLocalProducts(std::vector<PosProduct> products, std::shared_ptr<MenuPath> menuPath)
{
    std::optional<std::string> failure;
    try {
        // One transaction, written in slices; writes from elsewhere are refused in between, and
        // leaving without the commit rolls back to the earlier products.
        LongWrite write(kRefreshWork);
        DbConnection &connection = DbConnection::instance();
        Database &db = write.database();
        db.exec("DELETE FROM pos_product");
        if (menuPath && !menuPath->formFields.isEmpty()) {
            // The columns the menu's fields name, as far as the table has them; never the id
            // (the table numbers the rows) nor a field that is not posted.
            QStringList columns;
            for (const std::shared_ptr<MenuFormField> &field : menuPath->formFields) {
                if (!field || !field->name || *field->name == QLatin1String("id") || field->isNotPosted.value_or(false))
                    continue;
                if (!connection.schema().hasColumn(db, kPosProductTable, *field->name))
                    continue;
                columns << *field->name;
            }
            ProductInsert insert(columns);
            for (const PosProduct &product : products) {
                insert.write(product);
                auto turn = write.pauseWhenDue();
                co_await std::move(turn);
            }
        } else {
            DbRepository repository;
            for (const PosProduct &product : products) {
                Value row = product.toMapFromEntity();
                const Value result = repository.newSaveEntity(row, true, kPosProductTable);
                if (result.contains("error")) {
                    failure = result["error"].is_string() ? result["error"].get<std::string>() : result["error"].dump();
                    break;
                }
                auto turn = write.pauseWhenDue();
                co_await std::move(turn);
            }
        }
        if (!failure) {
            // The commit writes the pages out and waits for the disk: off the window's thread.
            auto committing = write.commitOffThread();
            co_await std::move(committing);
        }
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (failure) {
        qCWarning(lcPosCatalogue).noquote() << "refresh of the products failed:" << QString::fromStdString(*failure);
        throw PosCatalogueError("The products could not be saved (" + *failure
                                + "); the products kept on this device are unchanged");
    }
}
