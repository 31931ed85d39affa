/*
 * Tests the point-of-sale catalogue from a single product record up to a full refresh over HTTP.
 * Records are read into products, products are grouped into categories, and a refresh fetches
 * records, checks them and replaces the pos_product table. The database fixture gives most tests a
 * fake fetch that records the addresses asked for and returns a prepared answer; the last ones use
 * a fake HTTP server and the provider's own fetch. The refresh tests share one rule: either the
 * new set is stored, or the refresh throws and the earlier rows remain.
 */
#include "core/db/db_fixture.h"
#include "core/db/generic_entity.h"
#include "core/loader/rest_provider.h"
#include "core/metadata/app_instance.h"
#include "core/pos/pos_catalogue.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
Value posJson(const char *text) { return *value::parse(QByteArray(text)); }

// Sets only code and host; port, type and authorization keep their defaults until a test assigns
// them. An empty host stands for an instance that cannot be reached.
std::shared_ptr<AppInstance> erpInstance(const char *code, const char *host)
{
    auto i = std::make_shared<AppInstance>();
    i->instanceCode = QString::fromLatin1(code);
    i->hostName = QString::fromLatin1(host);
    return i;
}

// What the fake ERP answers, and what it was asked.
struct FakeErp {
    // Stays in place between calls, so a test that refreshes twice has to assign it again to get a
    // different reply.
    RestRows answer;
    // Takes precedence over the answer, which is then not returned.
    bool throws = false;
    QStringList addresses;
    std::vector<std::shared_ptr<AppInstance>> instances;
};

CategoryProvider::Fetch fetchFrom(std::shared_ptr<FakeErp> erp)
{
    return [erp](QString address, std::shared_ptr<AppInstance> i) -> QCoro::Task<RestRows> {
        // Recorded before the throw, so a fetch that fails still counts as asked.
        erp->addresses << address;
        erp->instances.push_back(i);
        // A plain runtime_error, as a transport failure might be, so the tests can see that the
        // refresh turns it into a PosCatalogueError.
        if (erp->throws)
            throw std::runtime_error("connection refused");
        co_return erp->answer;
    };
}

PosProduct groupedProduct(qint64 category, const char *name, const char *item)
{
    PosProduct p;
    p.mdmCategoryId = category;
    p.categoryName = QString::fromLatin1(name);
    p.itemNumber = QString::fromLatin1(item);
    return p;
}

} // namespace

// The record: integers from the camelCase key when numeric, else from the column; texts must be texts.
TEST(PosProductTest, IntegersPreferTheCamelCaseKeyWhenItHoldsANumber)
{
    struct Case {
        const char *map;
        std::optional<qint64> expected;
    };
    // A text of digits counts as a number, so "7" is taken, and the order of the keys in the
    // record plays no part. "x" falls through to the column name, and with neither usable the
    // field stays unset. A fraction loses its decimals: 12.7 becomes 12.
    const Case cases[] = {
        {R"({"mdmCategoryId": "7", "mdm_category_id": "9"})", 7},
        {R"({"mdm_category_id": "9", "mdmCategoryId": "7"})", 7},
        {R"({"mdmCategoryId": "x", "mdm_category_id": "9"})", 9},
        {R"({"mdmCategoryId": "x", "mdm_category_id": "y"})", std::nullopt},
        {R"({"mdm_category_id": 12.7})", 12},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosProduct::fromMap(posJson(c.map)).mdmCategoryId, c.expected) << c.map;
}

TEST(PosProductTest, APriceStaysTheTextSentAndANumberInATextFieldFailsTheConversion)
{
    // The text is kept as sent, trailing zero included, rather than parsed and printed again.
    EXPECT_EQ(PosProduct::fromMap(posJson(R"({"listPrice": "12.50"})")).listPrice, QStringLiteral("12.50"));
    EXPECT_EQ(PosProduct::fromMap(posJson(R"({"list_price": "3"})")).listPrice, QStringLiteral("3"));
    // The record conversion itself is strict about types. A refresh does accept a price sent as a
    // number, as later tests show, so that leniency belongs to the refresh and not to this
    // conversion.
    EXPECT_THROW((void)PosProduct::fromMap(posJson(R"({"listPrice": 12.5})")), RecordTypeError);
    EXPECT_THROW((void)PosProduct::fromMap(posJson(R"({"item_number": ["A"]})")), RecordTypeError);
    // Keys naming no field are ignored, whatever they hold.
    EXPECT_NO_THROW((void)PosProduct::fromMap(posJson(R"({"unknown": 5, "links": []})")));
}

TEST(PosProductTest, TheRowHasEveryColumnInTableOrderWithMinusOneForANewRecord)
{
    // The leading nullopt is the id: a product not yet stored has none, and the row then carries
    // -1.
    const Value row = PosProduct(std::nullopt, QStringLiteral("A-1"), QStringLiteral("Apple"), QStringLiteral("Kg"),
                                 QStringLiteral("2.99"))
                          .toMapFromEntity();
    ASSERT_EQ(row.size(), 27u);
    EXPECT_EQ(row["id"], Value(-1));
    // Checks the first and the last key, which depends on Value keeping its members in insertion
    // order; a map sorted by name would start with another column.
    EXPECT_EQ(row.begin().key(), "id");
    EXPECT_EQ((--row.end()).key(), "mdm_category_reference_id");
    EXPECT_EQ(row["item_number"], Value("A-1"));
    EXPECT_EQ(row["list_price"], Value("2.99"));
    // An unset field is present as null instead of missing, which is how the row reaches its 27
    // columns.
    EXPECT_TRUE(row["mdm_category_id"].is_null());
    EXPECT_EQ(PosProduct::fromMap(row).itemNumber, QStringLiteral("A-1")) << "a row reads back";
}

TEST(PosCatalogueTest, CategoriesKeepTheOrderFirstMetAndTheFirstProductsName)
{
    // Category 5 is met first, then 2, then 5 again, so the order is 5, 2. The second product of
    // category 5 joins its list, but its name "Vegetables" is dropped in favour of "Fruit".
    const CategoryData data = CategoryProvider::group(
        {groupedProduct(5, "Fruit", "A"), groupedProduct(2, "Bread", "B"), groupedProduct(5, "Vegetables", "C")});
    ASSERT_EQ(data.categories.size(), 2u);
    EXPECT_EQ(data.categories[0], (Category{5, QStringLiteral("Fruit")}));
    EXPECT_EQ(data.categories[1], (Category{2, QStringLiteral("Bread")}));
    ASSERT_EQ(data.productsOf(5).size(), 2u);
    EXPECT_EQ(data.productsOf(5)[0].itemNumber, QStringLiteral("A"));
    EXPECT_EQ(data.productsOf(5)[1].itemNumber, QStringLiteral("C"));
    EXPECT_EQ(data.allProducts.size(), 3u);
    // An unknown category gives an empty list, not an error.
    EXPECT_TRUE(data.productsOf(99).empty());

    EXPECT_TRUE(CategoryProvider::group({}).isEmpty());
    PosProduct noCategory = groupedProduct(1, "x", "NOCAT");
    noCategory.mdmCategoryId.reset();
    // One product without a category fails the whole grouping, even next to a good one, which is
    // why a refresh has to refuse such records before storing them.
    EXPECT_THROW((void)CategoryProvider::group({groupedProduct(1, "x", "A"), noCategory}), PosCatalogueError);
}

// Gives each test the database of the base fixture and a provider whose fetch is the fake. The
// base set-up runs first and the base tear-down last, so the steps of this class run between them,
// and the global states are reset on both sides so that one test does not leave them to the next.
class PosCatalogueDbTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        GlobalStates::reset();
        m_erp = std::make_shared<FakeErp>();
        // Only m_provider uses the fake. A CategoryProvider built inside a test keeps its own
        // fetch and really sends requests.
        m_provider.fetch = fetchFrom(m_erp);
    }
    void TearDown() override
    {
        GlobalStates::reset();
        DbFixture::TearDown();
    }
    // Writes rows by SQL, past the provider, as the catalogue an earlier refresh would have left.
    // It adds to what the table holds and does not clear it first; all rows share category 1,
    // "Kept".
    void keepProducts(const QStringList &items)
    {
        for (const QString &item : items)
            database().exec("INSERT INTO pos_product (mdm_category_id, category_name, item_number, uom_code, list_price, "
                            "created_by, creation_date, last_updated_by, last_update_date) "
                            "VALUES (1, 'Kept', ?1, 'Ea', '1', 'u', 'd', 'u', 'd')",
                            {value::fromQString(item)});
    }
    // The tests compare this list with its order, so a refresh must also store the products in the
    // order the source sent them.
    QStringList storedItems()
    {
        QStringList items;
        for (const Value &row : rowsOf(QStringLiteral("pos_product")))
            items << value::toQString(row["item_number"]);
        return items;
    }

    std::shared_ptr<FakeErp> m_erp;
    CategoryProvider m_provider;
};

TEST_F(PosCatalogueDbTest, TheLastBrelixInstanceIsAskedForTheProductSource)
{
    SessionState::instance().loadedAppInstanceList =
        QList<std::shared_ptr<AppInstance>>{erpInstance("Brelix", "https://one"), erpInstance("Other", "https://x"),
                                            erpInstance("Brelix", "https://two")};
    m_erp->answer.rows = posJson(R"([{"mdm_category_id": 3, "category_name": "Tea", "item_number": "T-1"}])");
    const CategoryData data = awaitTask(m_provider.getCategories());
    ASSERT_EQ(m_erp->addresses.size(), 1);
    EXPECT_EQ(m_erp->addresses[0], QStringLiteral("https://two/tlox/PosProductV?limit=10000"));
    EXPECT_EQ(data.categories, (std::vector<Category>{{3, QStringLiteral("Tea")}}));

    // A reply without records is an empty catalogue; an instance without host fails.
    m_erp->answer.rows.reset();
    // Reading the catalogue treats a reply without records as empty, while a refresh refuses the
    // same reply, because there it would wipe the stored products.
    EXPECT_TRUE(awaitTask(m_provider.getCategories()).isEmpty());
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{erpInstance("Brelix", "")};
    EXPECT_THROW((void)awaitTask(m_provider.getCategories()), PosCatalogueError);
}

TEST_F(PosCatalogueDbTest, WithoutAnErpTheProductsKeptOnTheDeviceAreTheCatalogue)
{
    keepProducts({QStringLiteral("K-1"), QStringLiteral("K-2")});
    // This test puts no instance in the session, so the provider turns to the table and leaves the
    // fetch alone.
    const CategoryData data = awaitTask(m_provider.getCategories());
    EXPECT_TRUE(m_erp->addresses.isEmpty()) << "nothing is fetched";
    ASSERT_EQ(data.allProducts.size(), 2u);
    EXPECT_EQ(data.allProducts[1].itemNumber, QStringLiteral("K-2"));
    EXPECT_EQ(data.categories, (std::vector<Category>{{1, QStringLiteral("Kept")}}));
}

// The refresh: the products kept on the device are replaced only by a complete new set.
TEST_F(PosCatalogueDbTest, ARefreshThatCannotFetchKeepsTheProductsAndSaysSo)
{
    keepProducts({QStringLiteral("OLD-1"), QStringLiteral("OLD-2")});
    struct Case {
        const char *name;
        bool throws;
        std::optional<QString> failure;
        std::optional<Value> rows;
    };
    // Three ways to get no records: the fetch throws, the answer carries a failure text, or it has
    // neither rows nor a failure. The last must not be mistaken for an empty list of products.
    const Case cases[] = {
        {"unreachable", true, std::nullopt, std::nullopt},
        {"unreadable reply", false, QStringLiteral("The server's answer could not be read (it is not JSON)"), std::nullopt},
        {"reply without records", false, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        m_erp->throws = c.throws;
        m_erp->answer = RestRows{c.rows, c.failure};
        try {
            (void)awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("products")));
            // Reached only when the refresh returns. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << c.name << ": the refresh answered success";
        } catch (const PosCatalogueError &e) {
            // The message has to tell the user that the products on the device were left as they
            // were.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("unchanged"))) << c.name << ": " << e.what();
        }
        // The rows are kept once, before the loop, since no case may change them; a case that did
        // would fail here and in the rounds after it.
        EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("OLD-1"), QStringLiteral("OLD-2")})) << c.name;
    }
}

TEST_F(PosCatalogueDbTest, ARefreshReplacesTheProductsThroughTheMenuFieldsAndAWriteFailureUndoesIt)
{
    keepProducts({QStringLiteral("OLD-1")});
    // The records use camelCase keys while the table has snake_case columns, so the refresh has to
    // map one to the other. They also carry the created and updated fields that the later test
    // without the product menu can omit.
    m_erp->answer.rows = posJson(R"([
        {"mdmCategoryId": 4, "categoryName": "Fruit", "itemNumber": "N-1", "uomCode": "Kg", "listPrice": "2.5",
         "createdBy": "erp", "creationDate": "2026-01-01", "lastUpdatedBy": "erp", "lastUpdateDate": "2026-01-01"},
        {"mdmCategoryId": 4, "categoryName": "Fruit", "itemNumber": "N-2", "uomCode": "Kg", "listPrice": "1.25",
         "createdBy": "erp", "creationDate": "2026-01-01", "lastUpdatedBy": "erp", "lastUpdateDate": "2026-01-01"}])");
    const QString answer =
        awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("products?limit=5")));
    // Exactly the submitted text: a refresh that leaves products out adds a second line to it.
    EXPECT_EQ(answer, CategoryProvider::kSubmitted);
    // Host and source are joined with a slash, and the query in the source text is passed on
    // unchanged.
    EXPECT_EQ(m_erp->addresses, QStringList{QStringLiteral("https://erp/products?limit=5")});
    EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("N-1"), QStringLiteral("N-2")}));
    EXPECT_EQ(rowsOf(QStringLiteral("pos_product"))[1]["list_price"], Value("1.25"));

    // A record the table refuses: nothing of the new set is kept, the earlier set is back.
    database().exec("CREATE TRIGGER refuse BEFORE INSERT ON pos_product WHEN NEW.item_number = 'BAD' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // X-1 is acceptable and BAD is not. RAISE(ABORT) undoes only the statement it stops, so
    // without a surrounding transaction X-1 could stay behind and the old rows could already be
    // gone.
    m_erp->answer.rows = posJson(R"([{"mdmCategoryId": 4, "itemNumber": "X-1", "listPrice": "1", "createdBy": "e",
                                  "creationDate": "d", "lastUpdatedBy": "e", "lastUpdateDate": "d"},
                                 {"mdmCategoryId": 4, "itemNumber": "BAD", "listPrice": "1", "createdBy": "e",
                                  "creationDate": "d", "lastUpdatedBy": "e", "lastUpdateDate": "d"}])");
    try {
        (void)awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p")));
        ADD_FAILURE() << "the refresh answered success";
    } catch (const PosCatalogueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("could not be saved"))) << e.what();
    }
    // Neither X-1 nor a gap: the set stored by the successful refresh above is back in full.
    EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("N-1"), QStringLiteral("N-2")}));
}

// A source that holds no products at all (a list emptied by mistake, or an empty list where the
// server means "no right to see this") is no catalogue: refused, the products kept, and said so.
TEST_F(PosCatalogueDbTest, ARefreshFromAnEmptySourceKeepsTheProductsAndSaysSo)
{
    keepProducts({QStringLiteral("OLD-1"), QStringLiteral("OLD-2")});
    // An empty array is tried both as built in code and as parsed from a reply.
    for (const Value &empty : {Value::array(), posJson(R"([])")}) {
        // Here the rows are present but hold nothing, unlike the reply without records above, and
        // the message must say so with "no products".
        m_erp->answer = RestRows{empty, std::nullopt};
        try {
            (void)awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p")));
            ADD_FAILURE() << "the refresh answered success";
        } catch (const PosCatalogueError &e) {
            const QString told = QString::fromUtf8(e.what());
            EXPECT_TRUE(told.contains(QStringLiteral("no products")) && told.contains(QStringLiteral("unchanged")))
                << told.toStdString();
        }
        EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("OLD-1"), QStringLiteral("OLD-2")}));
    }
}

TEST_F(PosCatalogueDbTest, WithoutTheProductMenuEachRecordIsWrittenWholeAndABadRecordUndoesTheRefresh)
{
    keepProducts({QStringLiteral("OLD-1")});
    // The fields go first because the subquery finds them through the menu_path row, which the
    // next statement removes.
    database().exec("DELETE FROM menu_form_field WHERE menu_path_id IN (SELECT id FROM menu_path WHERE path_code = 'pos_product')");
    database().exec("DELETE FROM menu_path WHERE path_code = 'pos_product'");
    // The second record has a number as its unit of measure, which is a text field. The first
    // record is good, yet it must not be stored alone.
    m_erp->answer.rows = posJson(R"([{"mdm_category_id": 8, "item_number": "R-1", "list_price": "4"},
                                 {"mdm_category_id": 8, "item_number": "R-2", "list_price": "4", "uom_code": 4}])");
    EXPECT_THROW((void)awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p"))),
                 PosCatalogueError)
        << "a unit of measure sent as a number is no product";
    EXPECT_EQ(storedItems(), QStringList{QStringLiteral("OLD-1")});

    // Unlike the unit of measure, a price may be a number. Here 4.5 is accepted and stored as the
    // text "4.5". The records also lack most other fields, so those are not required on this path.
    m_erp->answer.rows = posJson(R"([{"mdm_category_id": 8, "item_number": "R-1", "list_price": "4"},
                                 {"mdm_category_id": 8, "item_number": "R-2", "list_price": 4.5}])");
    EXPECT_EQ(awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p"))),
              CategoryProvider::kSubmitted);
    EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("R-1"), QStringLiteral("R-2")}));
    EXPECT_EQ(rowsOf(QStringLiteral("pos_product"))[1]["list_price"], Value("4.5"));
}

// The refresh checks each record and stores that same reading of it: a product sent under the
// table's column names or with its price as a JSON number is stored whole, never as a blank row.
TEST_F(PosCatalogueDbTest, WhatARefreshStoresIsWhatItChecked)
{
    struct Case {
        const char *name;
        const char *records;
    };
    // The same product in three spellings. Whichever keys and price type the source uses, the
    // checks below must find every column filled.
    const Case cases[] = {
        {"camelCase keys, price as text",
         R"([{"mdmCategoryId": 4, "categoryName": "Fruit", "itemNumber": "N-1", "uomCode": "Kg", "listPrice": "2.50",
              "createdBy": "erp", "creationDate": "c", "lastUpdatedBy": "erp", "lastUpdateDate": "u"}])"},
        {"camelCase keys, price as a number",
         R"([{"mdmCategoryId": 4, "categoryName": "Fruit", "itemNumber": "N-1", "uomCode": "Kg", "listPrice": 2.5,
              "createdBy": "erp", "creationDate": "c", "lastUpdatedBy": "erp", "lastUpdateDate": "u"}])"},
        {"column names, price as a number",
         R"([{"mdm_category_id": 4, "category_name": "Fruit", "item_number": "N-1", "uom_code": "Kg", "list_price": 2.5,
              "created_by": "erp", "creation_date": "c", "last_updated_by": "erp", "last_update_date": "u"}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from one old row, so the single row found afterwards proves that the
        // old product was replaced and not joined.
        keepProducts({QStringLiteral("OLD-1")});
        m_erp->answer = RestRows{posJson(c.records), std::nullopt};
        EXPECT_EQ(awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p"))),
                  CategoryProvider::kSubmitted);
        const Value rows = rowsOf(QStringLiteral("pos_product"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["item_number"], Value("N-1"));
        EXPECT_EQ(rows[0]["mdm_category_id"], Value(4));
        EXPECT_EQ(rows[0]["category_name"], Value("Fruit"));
        EXPECT_EQ(rows[0]["uom_code"], Value("Kg"));
        // Either form is right: a price sent as text keeps its "2.50", while the JSON number 2.5
        // has no trailing zero to keep.
        EXPECT_TRUE(rows[0]["list_price"] == Value("2.50") || rows[0]["list_price"] == Value("2.5")) << rows[0].dump();
        EXPECT_EQ(rows[0]["created_by"], Value("erp"));
        // The catalogue the counter then shows reads the same products.
        const CategoryData shown = CategoryProvider::group(awaitTask(CategoryProvider::localProducts()));
        // The stored rows are read back and grouped, which would throw if the category id had been
        // lost on the way into the table.
        ASSERT_EQ(shown.allProducts.size(), 1u);
        EXPECT_EQ(shown.categories, (std::vector<Category>{{4, QStringLiteral("Fruit")}}));
        // Clears the product just stored, so the next round again begins with OLD-1 alone.
        database().exec("DELETE FROM pos_product");
    }
}

// A source whose records are not all products never replaces the catalogue: the counter would be
// left with nothing to sell and the refresh would call it done.
TEST_F(PosCatalogueDbTest, ASourceOfOtherRecordsIsRefusedAndTheProductsKept)
{
    keepProducts({QStringLiteral("OLD-1")});
    struct Case {
        const char *name;
        const char *records;
        const char *why;
    };
    // Each row names the words its refusal must contain. A blank item number counts as missing,
    // and records are numbered from one, so the stray record in the fifth case is "record 2". One
    // wrong record refuses the whole source, whereas a bad price further down only leaves out its
    // own product.
    const Case cases[] = {
        {"orders", R"([{"ID": 1, "customer": "Acme", "total": 10.5}])", "no item number"},
        {"items without an item number", R"([{"mdmCategoryId": 4, "itemDescription": "Apple"}])", "no item number"},
        {"an empty item number", R"([{"mdmCategoryId": 4, "itemNumber": " "}])", "no item number"},
        {"a product without category", R"([{"itemNumber": "N-1"}])", "N-1 has no category"},
        {"one good product among others", R"([{"mdmCategoryId": 4, "itemNumber": "N-1"}, {"ID": 2}])", "record 2"},
        {"a list of texts", R"(["N-1", "N-2"])", "not a record"},
        {"a description sent as a list", R"([{"mdmCategoryId": 4, "itemNumber": "N-1", "itemDescription": ["a"]}])",
         "itemDescription"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_erp->answer = RestRows{posJson(c.records), std::nullopt};
        try {
            (void)awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p")));
            ADD_FAILURE() << "the refresh answered success";
        } catch (const PosCatalogueError &e) {
            const QString told = QString::fromUtf8(e.what());
            // All three parts are required: the verdict, the particular reason for this case, and
            // the assurance that the products are unchanged.
            EXPECT_TRUE(told.contains(QStringLiteral("not products")) && told.contains(QString::fromLatin1(c.why))
                        && told.contains(QStringLiteral("unchanged")))
                << told.toStdString();
        }
        EXPECT_EQ(storedItems(), QStringList{QStringLiteral("OLD-1")});
    }
}

// A product is stored only at a price given as a plain amount of zero or more that a sale can hold;
// the others (a flag, an object, a list, a decimal past the range, a negative, a text) are left out
// and counted, and the refresh says how many and why. A JSON number is the amount it says, whatever
// its written form. A source none of whose prices is one keeps the old.
TEST_F(PosCatalogueDbTest, AProductIsStoredOnlyAtAPriceThatIsAnAmount)
{
    keepProducts({QStringLiteral("OLD-1")});
    // The price is pasted in as raw JSON, so the caller chooses its type: "3" gives a number,
    // while R"("0")" gives the text 0. A null pointer leaves the key out, which differs from
    // passing "null".
    const auto product = [](const char *item, const char *price) {
        QString record = QStringLiteral(R"({"mdmCategoryId":4,"itemNumber":"%1")").arg(QString::fromLatin1(item));
        if (price)
            record += QStringLiteral(R"(,"listPrice":%1)").arg(QString::fromLatin1(price));
        return record + QLatin1Char('}');
    };
    // Of these 24 products eight are stored and 16 left out. The same value can fall on either
    // side by its type: 2e3 is an amount as a JSON number and not as a text. Zero is allowed, so
    // FREE stays, and spaces around a price do no harm.
    const QStringList records{
        product("TEXT", R"("2.50")"),      product("NUMBER", "3"),          product("DECIMAL", "0.75"),
        product("FREE", R"("0")"),         product("SPACED", R"(" 4.10 ")"), product("CALL", R"("call us")"),
        product("EMPTY", R"("")"),         product("NAN", R"("NaN")"),      product("COMMA", R"("1,50")"),
        product("HUGE", "1e300"),          product("NEGATIVE", "-5"),       product("NEGATIVE-TEXT", R"("-5.00")"),
        product("NULL", "null"),           product("ABSENT", nullptr),      product("EXPONENT-TEXT", R"("2e3")"),
        product("TRUE", "true"),           product("OBJECT", "{}"),         product("LIST", "[2.5]"),
        product("HUGE-TEXT", R"("99999999999999999999999999.99")"),     product("HUGE-NUMBER", "99999999999999999999999999.99"),
        product("PAST-RANGE", "922337203685478"),                       product("TINY", "0.00001"),
        product("EXPONENT", "2e3"),        product("TINY-EXPONENT", "1E-5"),
    };
    m_erp->answer = RestRows{posJson(("[" + records.join(QLatin1Char(',')) + "]").toUtf8().constData()), std::nullopt};
    const QString told = awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p")));
    // The count is added on a second line after the usual success text, so a refresh with
    // omissions still reads as submitted.
    EXPECT_EQ(told, CategoryProvider::kSubmitted + QStringLiteral("\n16 products were left out: their price is not an amount"));
    EXPECT_EQ(storedItems(), (QStringList{"TEXT", "NUMBER", "DECIMAL", "FREE", "SPACED", "TINY", "EXPONENT", "TINY-EXPONENT"}));
    QStringList prices;
    for (const Value &row : rowsOf(QStringLiteral("pos_product")))
        prices << value::toQString(row["list_price"]);
    // Prices sent as text are stored untouched, even the spaces of " 4.10 ", while numbers are
    // written out without an exponent: 2e3 becomes 2000 and 1E-5 becomes 0.00001.
    EXPECT_EQ(prices, (QStringList{"2.50", "3", "0.75", "0", " 4.10 ", "0.00001", "2000", "0.00001"}))
        << "a number is kept as the plain decimal it is";

    // Nothing sellable: refused, and the products kept are those of the last refresh.
    m_erp->answer = RestRows{posJson(("[" + product("CALL", R"("call us")") + "," + product("EMPTY", R"("")") + "]").toUtf8().constData()),
                             std::nullopt};
    try {
        (void)awaitTask(m_provider.updateCategoryAndProducts(erpInstance("ERP", "https://erp"), QStringLiteral("p")));
        ADD_FAILURE() << "a source of no sellable product replaced the catalogue";
    } catch (const PosCatalogueError &e) {
        // With every product left out there is nothing to store, so the refresh throws instead of
        // reporting a count, and the message names the price as the reason.
        const QString why = QString::fromUtf8(e.what());
        EXPECT_TRUE(why.contains(QStringLiteral("price")) && why.contains(QStringLiteral("unchanged"))) << why.toStdString();
    }
    // The eight products of the first refresh, not OLD-1: a refusal goes back to the latest stored
    // set.
    EXPECT_EQ(storedItems(), (QStringList{"TEXT", "NUMBER", "DECIMAL", "FREE", "SPACED", "TINY", "EXPONENT", "TINY-EXPONENT"}));
}

// The source is read on the instance's host and port: an instance keeping them apart keeps its port.
TEST_F(PosCatalogueDbTest, TheSourceIsReadOnThePortTheInstanceKeepsApart)
{
    auto instance = erpInstance("ERP", "https://erp.example");
    // The host text has no port, so the address can only get 8443 from this field. It must be
    // placed after the host and before the path.
    instance->hostPort = 8443;
    m_erp->answer.rows = posJson(R"([{"mdmCategoryId": 4, "itemNumber": "N-1", "listPrice": "1"}])");
    EXPECT_EQ(awaitTask(m_provider.updateCategoryAndProducts(instance, QStringLiteral("products"))), CategoryProvider::kSubmitted);
    EXPECT_EQ(m_erp->addresses, QStringList{QStringLiteral("https://erp.example:8443/products")});
}

// The refresh reads the source as the app does (its connectors over HTTP): a source that pages in
// Salesforce's, ServiceNow's or the offset style is read to its last page before anything is
// replaced, and a source that cannot be read whole leaves the products as they were.
TEST_F(PosCatalogueDbTest, ARefreshReadsEveryPageOfEachPagingStyle)
{
    FakeHttpServer server;
    const auto product = [](const char *item) {
        return QStringLiteral(R"({"mdmCategoryId":4,"itemNumber":"%1","listPrice":1.5})").arg(QString::fromLatin1(item));
    };
    // The first page says it is not done and gives the next address as a path only, which has to
    // be resolved against the host that answered.
    server.route("GET", "/sf",
                 FakeResponse::json(QStringLiteral(R"({"done":false,"nextRecordsUrl":"/sf/next","records":[%1,%2]})")
                                        .arg(product("S-1"), product("S-2"))
                                        .toUtf8()));
    // "done" is true here, which ends the reading; S-3 is stored only if this page was fetched.
    server.route("GET", "/sf/next",
                 FakeResponse::json(QStringLiteral(R"({"done":true,"records":[%1]})").arg(product("S-3")).toUtf8()));
    // This style announces the next page in a Link header with a full address, and the body gives
    // no hint of it. The page after it has no such header, so reading stops there.
    server.route("GET", "/now",
                 FakeResponse::json(QStringLiteral(R"({"result":[%1,%2]})").arg(product("N-1"), product("N-2")).toUtf8())
                     .withHeader("Link", "<" + server.url(QStringLiteral("/now?sysparm_offset=2")).toString().toUtf8()
                                             + ">;rel=\"next\""));
    server.route("GET", "/now?sysparm_offset=2",
                 FakeResponse::json(QStringLiteral(R"({"result":[%1]})").arg(product("N-3")).toUtf8()));
    // The next page lies on another host. The refresh must refuse the source rather than follow
    // the address or store A-1 as if it were the whole list.
    server.route("GET", "/away",
                 FakeResponse::json(QStringLiteral(R"({"done":false,"nextRecordsUrl":"https://elsewhere.example/sf/next",)"
                                                   R"("records":[%1]})")
                                        .arg(product("A-1"))
                                        .toUtf8()));
    // One page of more records than one read takes (100,000).
    QByteArray big = R"({"done":true,"records":[)";
    // The loop includes its upper bound, so the page holds 100,001 records, one more than a single
    // read takes. The comma goes in front of every record but the first.
    for (int i = 0; i <= 100'000; ++i)
        big += i ? ",{}" : "{}";
    server.route("GET", "/big", FakeResponse::json(big + "]}"));
    struct Case {
        const char *name;
        EntityType kind;
        const char *source;
        QStringList stored; // empty: refused, the kept products stay
    };
    const Case cases[] = {
        {"Salesforce", EntityType::salesForce, "sf", {"S-1", "S-2", "S-3"}},
        {"ServiceNow", EntityType::serviceNow, "now", {"N-1", "N-2", "N-3"}},
        {"a next page on another host", EntityType::salesForce, "away", {}},
        {"a first page over the budget of one read", EntityType::salesForce, "big", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keepProducts({QStringLiteral("OLD-1")});
        auto instance = erpInstance("ERP", "");
        // The slash at the end is dropped because host and source are joined with one.
        instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
        // The type decides which paging style the reader follows, so it has to match the form of
        // the route being served.
        instance->type = c.kind;
        instance->authorizationType = AuthorizationType::noAuth;
        // Its fetch is left as built, so the request really goes to the server above; m_provider
        // would answer from the fake.
        CategoryProvider provider; // the app's own reader of the source
        try {
            EXPECT_EQ(awaitTask(provider.updateCategoryAndProducts(instance, QString::fromLatin1(c.source))),
                      CategoryProvider::kSubmitted);
            // Reached only on success, which is right just for the cases that list stored
            // products. The catch block makes the opposite check, so a wrong outcome fails either
            // way.
            EXPECT_FALSE(c.stored.isEmpty()) << "the refresh answered success";
        } catch (const PosCatalogueError &e) {
            EXPECT_TRUE(c.stored.isEmpty()) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("unchanged"))) << e.what();
        }
        // A refused case must leave exactly the old row, so a first page that was read before the
        // failure must not show up here.
        EXPECT_EQ(storedItems(), c.stored.isEmpty() ? QStringList{QStringLiteral("OLD-1")} : c.stored);
        database().exec("DELETE FROM pos_product");
    }
}

// On the wire, as the app reads a source through its connectors: an OData source answering no
// products ("value":[]) keeps the catalogue and says so; one whose prices are a flag, an object, a
// decimal no sale holds, a negative or a text stores the others and counts those, and a price
// written as the number 0.00001 is an amount.
TEST_F(PosCatalogueDbTest, OnTheWireAnEmptySourceIsRefusedAndPricesThatAreNoAmountAreCounted)
{
    FakeHttpServer server;
    // As in the price test above, the price is raw JSON: quoted for a text, bare for a number or a
    // flag.
    const auto product = [](const char *item, const char *price) {
        return QStringLiteral(R"({"mdmCategoryId":4,"categoryName":"Fruit","itemNumber":"%1","uomCode":"Ea","listPrice":%2})")
            .arg(QString::fromLatin1(item), QString::fromLatin1(price));
    };
    // Eight products, of which GOOD and TINY have a usable price, leaving the six that the answer
    // below must count.
    const QStringList priced{
        product("GOOD", R"("2.50")"),   product("TRUE", "true"),        product("OBJECT", "{}"),
        product("HUGE", R"("99999999999999999999999999.99")"),          product("HUGE-NUMBER", "99999999999999999999999999.99"),
        product("NEGATIVE", "-5"),      product("TEXT", R"("call us")"), product("TINY", "0.00001"),
    };
    // The reply is well formed and simply has no records in "value", so the refusal comes from the
    // refresh and not from a reading error.
    server.route("GET", "/odata/Empty", FakeResponse::json(R"({"@odata.context":"$metadata#Products","value":[]})"));
    server.route("GET", "/odata/Priced",
                 FakeResponse::json(("{\"value\":[" + priced.join(QLatin1Char(',')) + "]}").toUtf8()));
    auto instance = erpInstance("ERP", "");
    instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
    // Selects the reader for replies that carry their records in "value", the form both routes
    // use.
    instance->type = EntityType::sapHanaCloud;
    instance->authorizationType = AuthorizationType::noAuth;

    keepProducts({QStringLiteral("OLD-1"), QStringLiteral("OLD-2")});
    try {
        (void)awaitTask(CategoryProvider().updateCategoryAndProducts(instance, QStringLiteral("odata/Empty")));
        ADD_FAILURE() << "an empty source replaced the catalogue";
    } catch (const PosCatalogueError &e) {
        const QString told = QString::fromUtf8(e.what());
        // The same two phrases as with the fake fetch, so an empty list keeps its meaning through
        // the real reader.
        EXPECT_TRUE(told.contains(QStringLiteral("no products")) && told.contains(QStringLiteral("unchanged"))) << e.what();
    }
    EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("OLD-1"), QStringLiteral("OLD-2")}));

    // The temporary provider lives until the end of the full expression, so it is still there
    // while awaitTask runs the refresh. Splitting the call from the wait would need a named
    // provider.
    EXPECT_EQ(awaitTask(CategoryProvider().updateCategoryAndProducts(instance, QStringLiteral("odata/Priced"))),
              CategoryProvider::kSubmitted + QLatin1Char('\n') + CategoryProvider::leftOutText(6));
    EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("GOOD"), QStringLiteral("TINY")}));
    // The small number passes through the HTTP reply and the JSON reader and is still stored as a
    // plain decimal, without an exponent.
    EXPECT_EQ(rowsOf(QStringLiteral("pos_product"))[1]["list_price"], Value("0.00001"));
}
