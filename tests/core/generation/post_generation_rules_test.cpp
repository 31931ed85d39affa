/*
 * Runs PostGenerationRules over paths and fields stored by MetadataStatements and checks both the
 * counts it reports and the rows it leaves. completePostMenuPathActions does the whole job in one
 * call; the stepwise road builds a Reading, calls next until it returns false, takes the list and
 * then runs each step. The later tests send the same stored data down both roads and demand equal
 * results. Ids can be compared between the roads because the tables and their id counters are
 * reset before each one.
 */
#include "generation_db_fixture.h"
#include "core/generation/metadata_statements.h"
#include "core/generation/post_generation_rules.h"
#include "core/metadata/record_classes.h"
#include "generation_fixtures.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using namespace generation_fixtures;

class PostRulesTest : public GenerationDbFixture {
protected:
    // An override replaces the base version, so that one is called explicitly before the record
    // classes are registered.
    void SetUp() override
    {
        GenerationDbFixture::SetUp();
        registerRecordClasses();
    }

    // Address, code and parent are set separately, because a child's code
    // (AmAssetGroup_AmFaAssetV) differs from its address (AmFaAssetV).
    std::shared_ptr<MenuPath> child(const char *url, const char *code, const char *parentUrl, const char *parentCode)
    {
        auto c = path(QString::fromLatin1(url), QStringLiteral("t"), {});
        c->pathCode = QString::fromLatin1(code);
        c->parentPathUrl = QString::fromLatin1(parentUrl);
        c->parentPathCode = QString::fromLatin1(parentCode);
        return c;
    }

    // parent address | parent code | sequence, by path code
    QMap<QString, QString> parents()
    {
        QMap<QString, QString> out;
        // Keyed by path code: of two rows with the same code just the later one would remain, so
        // each path in the calling test has a code of its own.
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            out.insert(QString::fromStdString(row["path_code"]),
                       QStringLiteral("%1|%2|%3").arg(QString::fromStdString(row["parent_path_url"]),
                                                      QString::fromStdString(row["parent_path_code"]))
                           .arg(row["sequence"].get<int>()));
        return out;
    }
};

TEST_F(PostRulesTest, ChildrenBelowViewObjectsStayOnlyWhenAllowed)
{
    // Four children share the parent AmAssetGroup and differ in address and code; AmMeterReadingEv
    // is the one expected to be detached.
    MenuPath::PathList paths{
        path("AmAssetGroup", "am_asset_group", {}),
        child("AmFaAssetV", "AmAssetGroup_AmFaAssetV", "AmAssetGroup", "AmAssetGroup"),
        child("AmMeterReadingEv", "AmAssetGroup_AmMeterReadingEv", "AmAssetGroup", "AmAssetGroup"),
        child("AmThing?q=a={{a}}", "AmAssetGroup_AmThing", "AmAssetGroup", "AmAssetGroup"),
        child("AmInvLotTransactionDocEv", "X_InvLotTransactionDocEv_Y", "AmAssetGroup", "AmAssetGroup"),
        // Another application's view object and a path outside the prefix are never read.
        child("AmOther", "Other_AmOther", "PoHeaderEv", "PoHeaderEv"),
    };
    MetadataStatements::insertMenuPaths(database(), paths, QStringLiteral("APP"));
    // This address does not begin with Am, so rules limited to that prefix leave the path out of
    // their working list.
    auto outside = path("PoHeaderEv", "po_header_ev", {});
    outside->applicationCode = QStringLiteral("APP");
    MetadataStatements::insertMenuPaths(database(), {outside}, QStringLiteral("APP"));

    PostGenerationRules rules(QStringLiteral("APP"), QStringLiteral("Am"));
    const auto outcome = rules.completePostMenuPathActions();
    EXPECT_EQ(outcome.detachedChildren, 1);
    const auto stored = parents();
    EXPECT_EQ(stored.value("AmAssetGroup_AmFaAssetV"), QStringLiteral("AmAssetGroup|AmAssetGroup|20"));
    // Detaching keeps the row: the parent address and code get XX_ in front and the sequence
    // becomes 9999, so the child points at a parent that no path here has.
    EXPECT_EQ(stored.value("AmAssetGroup_AmMeterReadingEv"), QStringLiteral("XX_AmAssetGroup|XX_AmAssetGroup|9999"));
    EXPECT_EQ(stored.value("AmAssetGroup_AmThing"), QStringLiteral("AmAssetGroup|AmAssetGroup|20"));
    EXPECT_EQ(stored.value("X_InvLotTransactionDocEv_Y"), QStringLiteral("AmAssetGroup|AmAssetGroup|20"));
    EXPECT_EQ(stored.value("AmAssetGroup"), QStringLiteral("AmAssetGroup|AmAssetGroup|20")) << "its own name is allowed";
    EXPECT_EQ(stored.value("Other_AmOther"), QStringLiteral("PoHeaderEv|PoHeaderEv|20"));

    // A second run changes nothing more.
    EXPECT_EQ(rules.completePostMenuPathActions().detachedChildren, 0);
    // Equal maps also show that XX_ is not put in front a second time.
    EXPECT_EQ(parents(), stored);
}

TEST_F(PostRulesTest, SelectListsAndWithdrawnPostsAreSaved)
{
    // Both paths have a field named transactionType, so the test shows that the select list
    // depends on the path as well as on the field name.
    auto adjustment = path("FaCostAdjustmentEv", "fa_cost_adjustment_ev", {{"transactionType"}});
    auto other = path("FaOther", "fa_other", {{"transactionType"}});
    auto notPosted = path("PoDetailEv(poHeaderId={{poHeaderId}})", "po_detail_ev", {});
    MetadataStatements::insertMenuPaths(database(), {adjustment, other, notPosted}, QStringLiteral("APP"));

    // Without a prefix the working list is not narrowed by address, so paths beginning with Fa and
    // Po are reviewed in one run.
    PostGenerationRules rules(QStringLiteral("APP"), std::nullopt);
    const auto outcome = rules.completePostMenuPathActions();
    EXPECT_EQ(outcome.selectFields, 1);
    EXPECT_EQ(outcome.withdrawnPosts, 1);

    // Field ids follow the order of insertion, so row 0 is the field of the adjustment and row 1
    // that of the other path.
    Statement st(database(), "SELECT p.path_code, f.select_list FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                             "ORDER BY f.id");
    const auto rows = st.allRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["select_list"], R"({"cost_adjustment":"Cost Adjustment"})");
    EXPECT_EQ(rows[1]["select_list"], "{}") << "another path's field of that name is left alone";
    Statement posts(database(), "SELECT allow_post FROM menu_path WHERE path_code = 'PoDetailEv(poHeaderId={{poHeaderId}})'");
    EXPECT_EQ(posts.allRows().front()["allow_post"], 0);
}

TEST_F(PostRulesTest, APathWithoutFieldsReachesTheRulesWithEmptyLists)
{
    MetadataStatements::insertMenuPaths(database(), {path("AmEmpty", "am_empty", {})}, QStringLiteral("APP"));
    PostGenerationRules rules(QStringLiteral("APP"), QStringLiteral("Am"));
    const MenuPath::PathList paths = rules.readWorkingList();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths.front()->formFields.isEmpty());
    // The definition's list has to exist even when it holds nothing, since the next line
    // dereferences it; the assertion stops the test first if it is missing.
    ASSERT_TRUE(paths.front()->entityDefinition->formFields);
    EXPECT_TRUE(paths.front()->entityDefinition->formFields->isEmpty());
    EXPECT_EQ(rules.completePostMenuPathActions().linkedFields, 0);
}

// A run's rules take the fields it has just written as handed in (their stored forms) instead of
// reading them back. Over the same stored paths, with a path and a field stored before the run
// among those reviewed, both give the same counts and leave the same rows, with an address
// prefix and without one.
TEST_F(PostRulesTest, HandedInFieldsGiveWhatReadingThemBackGives)
{
    // A function and not a fixed list, because insertMenuPaths fills the paths it is given with
    // stored copies and their ids. Each road needs fresh objects.
    const auto earlier = [] {
        return MenuPath::PathList{path("AmOldBook", "am_old_book", {{"amOldBookId", true}, {"glCalendarHeaderId"}})};
    };
    const auto run = [this] {
        return MenuPath::PathList{
            path("AmAssetGroup", "am_asset_group", {{"amAssetGroupId", true}, {"glCalendarHeaderId"}, {"x"}, {"uomCode"}}),
            child("AmMeterReadingEv", "AmAssetGroup_AmMeterReadingEv", "AmAssetGroup", "AmAssetGroup"),
            child("AmFaAssetV", "AmAssetGroup_AmFaAssetV", "AmAssetGroup", "AmAssetGroup"),
            path("FaCostAdjustmentEv", "fa_cost_adjustment_ev", {{"transactionType"}, {"orgId"}}),
            path("PoDetailEv(poHeaderId={{poHeaderId}})", "po_detail_ev", {{"itemNumber"}}),
        };
    };
    // Dumps the rows of both tables in full, so a difference in an id or in a column that no count
    // covers shows too.
    const auto storedRows = [this] {
        QString out;
        for (const char *table : {"menu_path", "menu_form_field"}) {
            for (const Value &row : rowsOf(QString::fromLatin1(table)))
                out += value::dump(row) + QLatin1Char('\n');
        }
        return out;
    };
    // Joins the six counts into one text, so a mismatch prints the whole outcome and not just the
    // first number that differs.
    const auto counts = [](const PostGenerationRules::Outcome &o) {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(o.paths)
            .arg(o.linkedFields)
            .arg(o.selectFields)
            .arg(o.detachedChildren)
            .arg(o.withdrawnPosts)
            .arg(o.skippedFields);
    };
    // With the prefix Am the list holds AmOldBook, AmAssetGroup and its two children, 4 paths.
    // Without it FaCostAdjustmentEv and PoDetailEv join, making 6, and bring two more linked
    // fields, the select list and the withdrawn post.
    struct Case {
        std::optional<QString> prefix;
        const char *counts; // paths, linked, select lists, detached, withdrawn, skipped
    } cases[] = {{QStringLiteral("Am"), "4 3 0 1 0 1"}, {std::nullopt, "6 5 1 1 1 1"}};
    for (const Case &c : cases) {
        // Indexed by the bool itself: slot 1 is the road with handed-in fields, slot 0 the one
        // that reads them back.
        QString rows[2];
        QString outcome[2];
        for (const bool handed : {true, false}) {
            // The same ids on both roads.
            database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path; "
                            "DELETE FROM sqlite_sequence WHERE name IN ('menu_path', 'menu_form_field')");
            // Stored by a separate call whose result is dropped, so these rows are not among the
            // handed-in fields and have to be read from the table on both roads.
            MetadataStatements::insertMenuPaths(database(), earlier(), QStringLiteral("APP"));
            const auto written = MetadataStatements::insertMenuPaths(database(), run(), QStringLiteral("APP"));
            PostGenerationRules rules(QStringLiteral("APP"), c.prefix);
            if (handed) {
                // As a generation run does: the working list read with its own fields handed in,
                // then the rules step by step.
                ASSERT_TRUE(written.firstFieldId);
                // The insert's result is passed by pointer and stays alive here until the list has
                // been taken. take comes after next has returned false, when the reading is
                // finished.
                PostGenerationRules::Reading reading(rules, &written);
                while (reading.next()) {
                }
                const MenuPath::PathList working = reading.take();
                // The steps enter their counts in this object, so it is read after the last step
                // has run.
                PostGenerationRules::Outcome stepped;
                for (const PostGenerationRules::Step &step : rules.steps(working, stepped))
                    step();
                outcome[handed] = counts(stepped);
            } else {
                outcome[handed] = counts(rules.completePostMenuPathActions());
            }
            // Taken at the end of each road, because the next round deletes the rows.
            rows[handed] = storedRows();
        }
        const QString name = c.prefix.value_or(QStringLiteral("no prefix"));
        // The fixed numbers are checked as well, since two roads that both did nothing would still
        // agree with each other.
        EXPECT_EQ(outcome[true], QString::fromLatin1(c.counts)) << name.toStdString();
        EXPECT_EQ(outcome[true], outcome[false]) << name.toStdString();
        EXPECT_EQ(rows[true], rows[false]) << name.toStdString();
        // The field stored before the run was reviewed and linked too.
        Statement st(database(), "SELECT f.lov_href_path FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                                 "WHERE p.path_code = 'AmOldBook' AND f.name = 'glCalendarHeaderId'");
        // An unset text column holds the text "null", so anything else means the field was linked.
        EXPECT_NE(st.allRows().front()["lov_href_path"], "null") << name.toStdString();
    }
}

// The store step reads the working list in pieces (the run's own fields turned into their stored
// forms a few at a time, the stored ones a page at a time): path for path and field for field it
// is the list one read gives, over more stored fields than a page holds and with a stored select
// list among them.
TEST_F(PostRulesTest, TheWorkingListReadInPiecesIsTheListOfOneRead)
{
    // Each path gets its key and fieldsEach more fields: 30 old paths with 20 make 630 stored
    // fields, 12 new ones with 25 make 312. The fields at f = 0, 7, 14 and so on are named
    // glCalendarHeaderId, the rest "attribute".
    const auto pathsOf = [](const char *stem, int count, int fieldsEach) {
        MenuPath::PathList out;
        for (int i = 0; i < count; ++i) {
            const QString url = QStringLiteral("Am%1%2").arg(QString::fromLatin1(stem)).arg(i);
            auto p = path(url, url.toLower(), {{"amKeyId", true}});
            for (int f = 0; f < fieldsEach; ++f)
                p->entityDefinition->formFields->append(field({f % 7 == 0 ? "glCalendarHeaderId" : "attribute"}));
            out.append(p);
        }
        return out;
    };
    // Each line: a path's code, then its fields' ids, names and select lists.
    const auto listed = [](const MenuPath::PathList &paths) {
        QStringList lines;
        for (const auto &p : paths) {
            QString line = p->pathCode.value_or(QString());
            for (const auto &f : p->formFields)
                line += QStringLiteral(" %1:%2:%3").arg(f->id.value_or(0)).arg(f->name.value_or(QString()),
                                                        f->selectList ? value::dump(*f->selectList) : QStringLiteral("-"));
            // Checked on both roads: the definition's list has as many fields as the path's own.
            EXPECT_EQ(p->entityDefinition->formFields->size(), p->formFields.size()) << line.toStdString();
            lines << line;
        }
        return lines;
    };
    QStringList lists[2];
    for (const bool inPieces : {true, false}) {
        // The same ids on both roads.
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path; "
                        "DELETE FROM sqlite_sequence WHERE name IN ('menu_path', 'menu_form_field')");
        MetadataStatements::insertMenuPaths(database(), pathsOf("Old", 30, 20), QStringLiteral("APP"));
        // With ids counted from 1 and 21 fields to a path, row 300 is the sixth field of AmOld14,
        // whose ids run from 295 to 315. It is an old field, so its select list can come just from
        // the table and not from the written fields.
        database().exec("UPDATE menu_form_field SET select_list = '{\"a\":\"Ay\",\"b\":\"Bee\"}' WHERE id = 300");
        const auto written = MetadataStatements::insertMenuPaths(database(), pathsOf("New", 12, 25), QStringLiteral("APP"));
        ASSERT_TRUE(written.firstFieldId);
        PostGenerationRules rules(QStringLiteral("APP"), QStringLiteral("Am"));
        MenuPath::PathList list;
        if (inPieces) {
            PostGenerationRules::Reading reading(rules, &written);
            // Counts the calls that return true. A reading done in one go would pass the
            // comparison of the lists but not this count.
            int pieces = 0;
            while (reading.next())
                ++pieces;
            EXPECT_GT(pieces, 3) << "paths, the written fields, pages of stored fields, the list put together";
            list = reading.take();
        } else {
            // This road is not given the insert's result, so it works from the tables alone.
            list = rules.readWorkingList();
        }
        lists[inPieces] = listed(list);
        // Every path holds exactly its stored fields, in id order.
        for (const auto &p : list) {
            // The expected ids come straight from SQL, which holds both roads to the table and not
            // merely to each other. The held ids are compared unsorted, so their order counts too.
            Statement ids(database(), "SELECT id FROM menu_form_field WHERE menu_path_id = ?1 ORDER BY id");
            ids.bind(1, Value(*p->id));
            std::vector<qint64> stored;
            while (ids.step())
                stored.push_back(ids.column(0).get<qint64>());
            std::vector<qint64> held;
            for (const auto &f : p->formFields)
                held.push_back(f->id.value_or(0));
            EXPECT_EQ(held, stored) << p->pathCode.value_or(QString()).toStdString();
        }
    }
    // 30 old and 12 new paths make 42. The size is asserted first, because two empty lists would
    // also be equal.
    ASSERT_EQ(lists[true].size(), 42);
    EXPECT_EQ(lists[true], lists[false]);
    EXPECT_TRUE(lists[true].join(QLatin1Char('\n')).contains(QStringLiteral(" 300:"))) << "a stored field read";
    EXPECT_TRUE(lists[true].join(QLatin1Char('\n')).contains(QStringLiteral("{\"a\":\"Ay\",\"b\":\"Bee\"}"))) << "its select list";
}

} // namespace
