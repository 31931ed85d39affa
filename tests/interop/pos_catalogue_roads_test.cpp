// The point-of-sale refresh against the real OData server (tests/odata_server): its products are
// more than one page holds (5 rows a reply), also published with decimal prices and under the
// table's column names, its orders are records of another kind, a filter that matches no product
// answers an empty list, and a wrong password is refused. The instance keeps the port apart from the host name, as its form stores it.
#include "core/connectors/odata_version.h"
#include "core/connectors/rest_service.h"
#include "core/db/db_connection.h"
#include "core/metadata/app_instance.h"
#include "core/pos/pos_catalogue.h"
#include "core/session/session_state.h"
#include "core/shell/global_states.h"

#include "odata_server.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

// One way of reaching the products: a connector kind and where its service keeps them.
struct CatalogueRoad {
    const char *name;
    EntityType kind;
    const char *service; // before the entity set; Dynamics keeps its entities under "data/"
};

void PrintTo(const CatalogueRoad &road, std::ostream *os) { *os << road.name; }

class PosCatalogueRoads : public testing::TestWithParam<CatalogueRoad> {
protected:
    void SetUp() override
    {
        ASSERT_GT(ODataServer::ports[ODataServer::plain], 0);
        GlobalStates::reset();
        RestService::clearCache();
        ODataVersion::forgetAll();
        useTestDatabaseIn(m_dir.path());
        m_instance = ordersInstance(9, GetParam().kind, ODataServer::ports[ODataServer::plain]);
    }
    void TearDown() override
    {
        RestService::clearCache();
        GlobalStates::reset();
        DbConnection::instance().close();
    }

    void signIn(const QString &password)
    {
        SessionState &session = SessionState::instance();
        m_instance->userName = QStringLiteral("clerk");
        m_instance->password = password;
        session.activeSessionsMap[GetParam().kind] = {QStringLiteral("clerk"), password, m_instance};
        if (!session.activeSessions.contains(m_instance))
            session.activeSessions.append(m_instance);
        // A new sign-in starts a new session: nothing of the earlier one is sent again.
        session.sapCloudLoginMapData.clear();
        RestService::clearCache();
    }

    static void keepProducts(const QStringList &items)
    {
        Database &db = DbConnection::instance().database();
        db.exec("DELETE FROM pos_product");
        for (const QString &item : items)
            db.exec("INSERT INTO pos_product (mdm_category_id, category_name, item_number, uom_code, list_price, "
                    "created_by, creation_date, last_updated_by, last_update_date) "
                    "VALUES (1, 'Kept', ?1, 'Ea', '1', 'u', 'd', 'u', 'd')",
                    {value::fromQString(item)});
    }
    static QStringList storedItems()
    {
        QStringList items;
        Statement st(DbConnection::instance().database(), "SELECT item_number FROM pos_product ORDER BY rowid");
        while (st.step())
            items << value::toQString(st.row()["item_number"]);
        return items;
    }

    static QString storedPriceOf(const char *item)
    {
        Statement st(DbConnection::instance().database(), "SELECT list_price, category_name FROM pos_product WHERE item_number = ?1");
        st.bind(1, Value(item));
        if (!st.step())
            return {};
        const Value row = st.row();
        // A product stored blank would keep its item number only.
        return value::toQString(row["category_name"]).isEmpty() ? QString() : value::toQString(row["list_price"]);
    }

    TempDir m_dir;
    std::shared_ptr<AppInstance> m_instance;
};

} // namespace

TEST_P(PosCatalogueRoads, ARefreshTakesEveryPageAndKeepsTheProductsWhenRefusedOrGivenOtherRecords)
{
    QStringList everyProduct;
    for (int i = 1; i <= 12; ++i)
        everyProduct << QStringLiteral("P-%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList kept{QStringLiteral("OLD-1"), QStringLiteral("OLD-2")};
    struct Case {
        const char *name;
        const char *entitySet;
        const char *password;
        const char *told; // empty: the refresh succeeds
        QStringList stored;
    };
    const Case cases[] = {
        {"orders are no products", "Orders", "clerk-secret", "not products", kept},
        // An empty list, as a server answers where it means "no right to see this".
        {"a source with no products", "Products?$filter=itemNumber%20eq%20'none'", "clerk-secret", "no products", kept},
        {"a wrong password is refused", "Products", "not-the-password", "refused", kept},
        {"every page of the products, on the port kept apart", "Products", "clerk-secret", "", everyProduct},
        {"prices as decimals (V4 writes them as numbers)", "PricedProducts", "clerk-secret", "", everyProduct},
        {"products under the table's column names", "ProductRows", "clerk-secret", "", everyProduct},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keepProducts(kept);
        signIn(QString::fromLatin1(c.password));
        const QString source = QString::fromLatin1(GetParam().service) + QLatin1Char('/') + QString::fromLatin1(c.entitySet);
        QString told;
        try {
            told = awaitTask(CategoryProvider::shared().updateCategoryAndProducts(m_instance, source), kCallTimeout);
        } catch (const PosCatalogueError &e) {
            told = QString::fromUtf8(e.what());
        }
        if (*c.told) {
            EXPECT_TRUE(told.contains(QString::fromLatin1(c.told))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("unchanged"))) << told.toStdString();
        } else {
            EXPECT_EQ(told, CategoryProvider::kSubmitted);
        }
        EXPECT_EQ(storedItems(), c.stored);
        if (c.stored == everyProduct)
            EXPECT_EQ(storedPriceOf("P-03"), QStringLiteral("3.25"));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PosCatalogueRoads,
                         testing::Values(CatalogueRoad{"SapV2", EntityType::sapHanaCloud, "odata/v2/orders"},
                                         CatalogueRoad{"SapV4", EntityType::sapHanaCloud, "odata/v4/orders"},
                                         CatalogueRoad{"DynamicsV4", EntityType::msDynamics, "data"}),
                         [](const testing::TestParamInfo<CatalogueRoad> &info) { return std::string(info.param.name); });
