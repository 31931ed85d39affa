/*
 * Checks how child paths are derived between stored paths of one application and type that share a
 * linking key field. Each test stores paths with their fields, runs the derivation, and compares
 * the resulting child rows as text, in the order they were inserted. The last test goes through
 * MetadataGenerationService instead, to cover its default application and its failure when there
 * are no paths.
 */
#include "generation_db_fixture.h"
#include "core/generation/metadata_generation_service.h"
#include "core/generation/shared_key_children.h"
#include "core/metadata/record_classes.h"
#include "support/await_task.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

class SharedKeyChildrenTest : public GenerationDbFixture {
protected:
    // The test framework calls only this override, so the base set-up has to be called by hand.
    void SetUp() override
    {
        GenerationDbFixture::SetUp();
        registerRecordClasses();
    }

    // A stored path with its fields ("name" or "name*" for a primary key).
    void store(int id, const char *code, QStringList fields, const char *application = "APP",
               const char *type = "oracleCloudSimilar", const char *parent = nullptr)
    {
        // Without a parent the path's own code is stored as its parent url and code. Such a
        // self-parented row is a top-level path, and children() leaves it out by that equality.
        Statement p(database(), "INSERT INTO menu_path (id, path_url, type, application_code, path_code, module_name, "
                                "module_api, parent_path_url, parent_path_code) VALUES (?1, ?2, ?3, ?4, ?2, 'm', 'a', ?5, ?5)");
        p.bindAll({id, code, type, application, parent ? parent : code});
        p.run();
        int sequence = 10;
        for (QString name : fields) {
            // The star is only a mark of this helper: it sets is_primary_key and is removed before
            // the name is stored.
            const bool key = name.endsWith(QLatin1Char('*'));
            name.remove(QLatin1Char('*'));
            Statement f(database(), "INSERT INTO menu_form_field (menu_path_id, name, is_primary_key, sequence) VALUES (?1, ?2, ?3, ?4)");
            f.bindAll({id, name.toStdString(), key ? 1 : 0, sequence});
            sequence += 10;
            f.run();
        }
    }

    // Gives each row whose url differs from its parent's as "code|url|parent code|number of
    // fields".
    QStringList children()
    {
        QStringList out;
        Statement st(database(), "SELECT path_code, path_url, parent_path_code, "
                                 "(SELECT COUNT(*) FROM menu_form_field f WHERE f.menu_path_id = p.id) AS fields "
                                 "FROM menu_path p WHERE p.path_url <> p.parent_path_url ORDER BY p.id");
        for (const Value &row : st.allRows())
            out << QStringLiteral("%1|%2|%3|%4").arg(QString::fromStdString(row["path_code"]), QString::fromStdString(row["path_url"]),
                                                     QString::fromStdString(row["parent_path_code"]))
                       .arg(row["fields"].get<int>());
        return out;
    }

    // The type is fixed here, so paths stored under another type stay outside the run.
    EbsImport::Outcome run(const char *application = "APP")
    {
        return awaitTask(EbsImport::createMenuPathsWithParentPathForAll(QString::fromLatin1(application),
                                                                        EntityType::oracleCloudSimilar));
    }
};

TEST_F(SharedKeyChildrenTest, PathsSharingAKeyGetAChildEachWay)
{
    store(1, "A", {"invoiceId*", "lineId*", "note"});
    store(2, "B", {"invoiceId*", "amount"});
    store(3, "Lonely", {"otherId*"});
    EXPECT_EQ(run().created, 2);
    // The child's url links on the keys of the path it points to. B has one key, so A_B links on
    // invoiceId alone, while B_A lists both keys of A although B has no lineId. The field counts,
    // 2 and 3, are those of the path pointed to. Lonely shares no key and gets no child.
    EXPECT_EQ(children(), QStringList({"A_B|B(invoiceId={{invoiceId}})|A|2",
                                       "B_A|A(invoiceId={{invoiceId}},lineId={{lineId}})|B|3"}));
    // A second run finds its children and adds nothing.
    EXPECT_EQ(run().created, 0);
    EXPECT_EQ(children().size(), 2);
}

// F is the probe: it would be paired with C, D or E if the other application, the other type or
// the existing parent did not rule them out. A and B share only createdBy and id, which do not
// link.
TEST_F(SharedKeyChildrenTest, NonLinkingKeysOtherApplicationsAndChildPathsTakeNoPart)
{
    store(1, "A", {"createdBy*", "id*", "note"});
    store(2, "B", {"createdBy*", "id*"});
    store(3, "C", {"invoiceId*"}, "OTHER");
    store(4, "D", {"invoiceId*"}, "APP", "sapHana");
    store(5, "E", {"invoiceId*"}, "APP", "oracleCloudSimilar", "A");
    store(6, "F", {"invoiceId*"});
    EXPECT_EQ(run().created, 0);
    // E is listed because it was stored with A as its parent, not because the run created it.
    EXPECT_TRUE(children() == QStringList({"E|E|A|1"}));
}

// P holds sharedId as a plain field, so it gets Q and R as children but becomes nobody's child
// itself. Q and R both hold it as a key and link each way, which makes four children.
TEST_F(SharedKeyChildrenTest, AFieldThatIsNoKeyInItsParentStillLinksToTwoKeyHolders)
{
    store(1, "P", {"sharedId"});
    store(2, "Q", {"sharedId*"});
    store(3, "R", {"sharedId*"});
    run();
    EXPECT_EQ(children(), QStringList({"P_Q|Q(sharedId={{sharedId}})|P|1", "P_R|R(sharedId={{sharedId}})|P|1",
                                       "Q_R|R(sharedId={{sharedId}})|Q|1", "R_Q|Q(sharedId={{sharedId}})|R|1"}));
}

TEST_F(SharedKeyChildrenTest, TheServiceFallsBackToTheEbsPaths)
{
    store(1, "A", {"invoiceId*"}, "OracleEBS");
    store(2, "B", {"invoiceId*"}, "OracleEBS");
    MetadataGenerationService service;
    // With neither application nor type given, the service works on OracleEBS.
    EXPECT_EQ(awaitTask(service.createMenuPathsWithParentPathForAll(std::nullopt, std::nullopt, {})),
              QStringLiteral("2 child paths created for OracleEBS"));
    // An application without paths has nothing to derive from: that is a failure, not "0 created".
    try {
        awaitTask(service.createMenuPathsWithParentPathForAll(QStringLiteral("APP"), EntityType::oracleCloudSimilar, {}));
        // Reached only when the call does not throw; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "deriving from no paths ended well";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("APP has no menu paths yet to link child paths to. Run \"Create "
                                                              "REST APIs For\" for it first, then run this action again."));
    }
}

} // namespace
