/*
 * Exercises the two passes that derive new menu paths from stored ones: post paths built from a
 * source and a target path, and request and parameter paths built from program records. The tests
 * seed menu_path and menu_form_field, run a pass, then compare its counted outcome with what the
 * tables hold. Program records come from fake readers or ready-made lists, and reading them is
 * finished before writing begins. One test drives both passes through PostGenerationRules to fix
 * their order and their place inside a transaction.
 */
#include "core/generation/post_generation_rules.h"
#include "core/generation/post_program_paths.h"
#include "core/shell/global_states.h"
#include "generation_db_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The programs read first, then their paths written, as a run of the local schema does.
PostProgramPaths::Outcome readAndWritePrograms(const QString &basePath, PostProgramPaths::RecordsReader read)
{
    // The read hands back an optional. When it is empty nothing is written and a default Outcome
    // goes back, so the caller's count checks report the problem instead of an empty optional
    // being dereferenced.
    const auto programs = awaitTask(PostProgramPaths::readPrograms(basePath, std::move(read)));
    return programs ? PostProgramPaths::writeProgramPaths(*programs) : PostProgramPaths::Outcome{};
}

// Seeds paths and fields in the fixture's database and reads them back as one comparable map.
class PostProgramPathsTest : public GenerationDbFixture {
protected:
    // The url is bound to both path_url and path_code, so a test looks a path up in paths() by the
    // same text it passed here. The returned row id is what addField needs. Without postPathCode
    // the column is stored as NULL, the state the post pass accepts as not posting yet.
    qint64 addPath(const char *url, const char *postPathCode = nullptr)
    {
        database().exec("INSERT INTO menu_path (path_url, path_code, module_name, module_api, application_code, "
                        "post_path_code, type) VALUES (?1, ?1, 'M', 'API', 'LOCAL', ?2, 'local')",
                        SqlParams{Value(url), postPathCode ? Value(postPathCode) : Value(nullptr)});
        return database().lastInsertRowId();
    }
    // Every field gets sequence 10, so sequence cannot tell them apart; paths() lists them by id,
    // which is the order of insertion.
    void addField(qint64 path, const char *name)
    {
        database().exec("INSERT INTO menu_form_field (menu_path_id, name, application_code, sequence) VALUES (?1, ?2, 'LOCAL', 10)",
                        SqlParams{Value(path), Value(name)});
    }
    // path code -> "field:readonly" list of its fields, for every path.
    std::map<std::string, std::string> paths()
    {
        std::map<std::string, std::string> out;
        // The inner SELECT sorts by id before group_concat joins the names, which gives the
        // expected strings a fixed order. The read-only flag counts as set when stored as the text
        // 'true' or as 1. COALESCE turns a path without fields into an empty string instead of
        // NULL.
        Statement st(database(), "SELECT p.path_code, COALESCE((SELECT group_concat(f.name || ':' || "
                                 "CASE WHEN f.is_readonly IN ('true', 1) THEN 'ro' ELSE 'rw' END, ',') "
                                 "FROM (SELECT * FROM menu_form_field WHERE menu_path_id = p.id ORDER BY id) f), '') "
                                 "FROM menu_path p");
        // Rows are keyed by path code, so two paths with the same code would collapse into one
        // entry; row counts need countOf instead.
        while (st.step())
            out[st.column(0).get<std::string>()] = st.column(1).get<std::string>();
        return out;
    }
};

TEST_F(PostProgramPathsTest, PostPathsCopyTheSourceAndTargetWithTheirFields)
{
    const qint64 source = addPath("PrjProjectActivityResTv");
    addField(source, "activityId");
    const qint64 target = addPath("HrResourceTransactionEv");
    for (const char *name : {"quantity", "invOrgId", "toOrgId", "itemNumber", "transactionType", "comment"})
        addField(target, name);

    const PostProgramPaths::Outcome outcome =
        PostProgramPaths::createPostPaths(PostGenerationRules(QStringLiteral("LOCAL"), std::nullopt).readWorkingList());

    // One source and target pair gives three paths: the joined one carries the source's fields,
    // while the apply and reverse ones each carry a copy of the target's.
    EXPECT_EQ(outcome.paths, 3);
    const auto all = paths();
    EXPECT_EQ(all.at("hr_apply_resource_hr_reverse_resource"), "activityId:rw");
    // quantity and ...type stay, org and item fields lock, "toorg" stays open.
    const std::string locked = "quantity:rw,invOrgId:ro,toOrgId:rw,itemNumber:ro,transactionType:rw,comment:rw";
    EXPECT_EQ(all.at("hr_apply_resource"), locked);
    EXPECT_EQ(all.at("hr_reverse_resource"), locked);
    EXPECT_EQ(all.at("HrResourceTransactionEv"), "quantity:rw,invOrgId:rw,toOrgId:rw,itemNumber:rw,transactionType:rw,comment:rw")
        << "the target itself is unchanged";
}

// Both ends of the pair already have a post path code, so the pass must leave them alone: no path
// is counted and the map still holds just the two seeded rows.
TEST_F(PostProgramPathsTest, PathsThatAlreadyPostAreSkipped)
{
    addPath("PrjProjectActivityResTv", "x");
    addPath("HrResourceTransactionEv", "y");
    const auto outcome =
        PostProgramPaths::createPostPaths(PostGenerationRules(QStringLiteral("LOCAL"), std::nullopt).readWorkingList());
    EXPECT_EQ(outcome.paths, 0);
    EXPECT_EQ(paths().size(), 2u);
}

// One program parameter record as JSON, with the field name and sequence expected from it.
struct ParameterCase {
    const char *json;
    const char *name;
    int sequence;
};

class ProgramParameters : public testing::TestWithParam<ParameterCase> {};

TEST_P(ProgramParameters, NameAndSequenceFollowTheRecord)
{
    const MenuFormField field = PostProgramPaths::parameterField(Value::parse(GetParam().json));
    EXPECT_EQ(field.name.value_or(QString()), QString::fromLatin1(GetParam().name));
    // The fallback of -1 keeps a missing sequence apart from the default of 10 that the cases
    // expect.
    EXPECT_EQ(field.sequence.value_or(-1), GetParam().sequence);
}

// Only the first letter is lowered, so "OrgId" becomes "orgId", and the text "30" is read as the
// number 30. A sequence that is not a number, is absent or is empty gives 10.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramParameters,
                         testing::Values(ParameterCase{R"({"paramName":"OrgId","sequence":"30"})", "orgId", 30},
                                         ParameterCase{R"({"paramName":"x","sequence":"abc"})", "x", 10},
                                         ParameterCase{R"({"paramName":"Y"})", "y", 10},
                                         ParameterCase{R"({"paramName":"z","sequence":""})", "z", 10}));

// Two header records each give a request path and a parameter path, so 2 x 2 = 4 paths. Only
// header 7 has a parameter record, which makes the single field.
TEST_F(PostProgramPathsTest, EachProgramGetsARequestAndAParameterPath)
{
    addPath("SysProgramHeaderV");
    addPath("SysProgramLineSubmissionV1");
    QStringList asked;
    // The reader is a coroutine, so the resource is taken by value to stay valid across
    // suspension, while the captured list belongs to the test and must outlive the read. The
    // header list is answered by its ending and the parameters of header 7 by "=7)"; the request
    // for header 8 falls through to an empty optional.
    auto read = [&asked](QString resource) -> QCoro::Task<std::optional<std::vector<Value>>> {
        asked << resource;
        std::optional<std::vector<Value>> out;
        if (resource.endsWith(QLatin1String("/SysProgramHeaderV")))
            out = std::vector<Value>{Value::parse(R"({"programCode":"run_gl","sysProgramHeaderId":"7"})"),
                                     Value::parse(R"({"programCode":"run_ap","sysProgramHeaderId":"8"})")};
        else if (resource.contains(QLatin1String("=7)")))
            out = std::vector<Value>{Value::parse(R"({"paramName":"Ledger","sequence":"20"})")};
        co_return out;
    };
    const auto outcome = readAndWritePrograms(QStringLiteral("erp"), read);

    EXPECT_EQ(outcome.paths, 4);
    EXPECT_EQ(outcome.fields, 1);
    const auto all = paths();
    EXPECT_EQ(all.at("run_gl_Parameters"), "ledger:rw");
    // No parameter records came back for header 8, yet its parameter path is still written, just
    // without fields.
    EXPECT_EQ(all.at("run_ap_Parameters"), "");
    EXPECT_TRUE(all.count("run_gl"));
    EXPECT_EQ(asked.front(), QStringLiteral("erp/SysProgramHeaderV"));
    Statement parent(database(), "SELECT parent_path_code, path_url FROM menu_path WHERE path_code = 'run_gl_Parameters'");
    ASSERT_TRUE(parent.step());
    EXPECT_EQ(parent.column(0), "run_gl");
}

// The local-schema run's two passes run at their places among the rules (post paths after the
// select lists, program paths last) and on the run's connection: a transaction that is not
// committed takes their paths with it.
TEST_F(PostProgramPathsTest, BothPassesRunAtTheirPlacesInsideTheRunsTransaction)
{
    const qint64 source = addPath("PrjProjectActivityResTv");
    addField(source, "activityId");
    const qint64 target = addPath("HrResourceTransactionEv");
    addField(target, "quantity");
    addPath("SysProgramHeaderV");
    addPath("SysProgramLineSubmissionV1");
    const qint64 before = countOf(QStringLiteral("menu_path"));
    // The programs are handed over already read, header record first and its parameter records
    // second, so this test needs no reader.
    std::vector<PostProgramPaths::Program> programs{
        {Value::parse(R"({"programCode":"run_gl","sysProgramHeaderId":"7"})"), {Value::parse(R"({"paramName":"Ledger"})")}}};

    PostGenerationRules rules(QStringLiteral("LOCAL"), std::nullopt);
    rules.setLocalSchema({true, true, programs});
    QStringList steps;
    PostGenerationRules::Outcome outcome;
    {
        // The block ends without a commit, so the transaction is rolled back when it goes out of
        // scope. The count inside must include 3 post paths and 2 program paths; the one after the
        // block must be back at the start.
        Transaction run(database());
        outcome = rules.completePostMenuPathActions([&](const QString &step) { steps << step; });
        EXPECT_EQ(countOf(QStringLiteral("menu_path")), before + 3 + 2);
    }
    EXPECT_EQ(outcome.addedPaths, 5);
    // The post paths hold one activityId and two copies of quantity, which makes 3 fields; the
    // Ledger parameter is the fourth.
    EXPECT_EQ(outcome.addedFields, 3 + 1);
    EXPECT_EQ(steps, QStringList({"Reading the stored paths", "Linking lists of values", "Linking select lists",
                                  "Adding post paths", "Detaching children of view objects", "Withdrawing posts",
                                  "Adding program paths"}));
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), before) << "the passes wrote inside the run's transaction";
}

// A parameter path that is not saved keeps its fields unstored instead of storing them under no path.
TEST_F(PostProgramPathsTest, AParameterPathThatIsNotSavedStoresNoFields)
{
    addPath("SysProgramHeaderV");
    addPath("SysProgramLineSubmissionV1");
    // The trigger refuses run_gl_Parameters but lets run_gl through. ABORT undoes only the failing
    // statement, so the request path written earlier stays.
    database().exec("CREATE TRIGGER refuse_parameters BEFORE INSERT ON menu_path WHEN NEW.path_code LIKE '%_Parameters' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Every resource but the header list is answered with a Ledger record, so there is a field
    // waiting to be stored when its path is refused.
    auto read = [](QString resource) -> QCoro::Task<std::optional<std::vector<Value>>> {
        std::optional<std::vector<Value>> out;
        if (resource.endsWith(QLatin1String("/SysProgramHeaderV")))
            out = std::vector<Value>{Value::parse(R"({"programCode":"run_gl","sysProgramHeaderId":"7"})")};
        else
            out = std::vector<Value>{Value::parse(R"({"paramName":"Ledger"})")};
        co_return out;
    };
    const auto outcome = readAndWritePrograms(QStringLiteral("erp"), read);
    EXPECT_EQ(outcome.paths, 1);
    EXPECT_EQ(outcome.fields, 0);
    // The table itself is counted too, because a field stored without a valid path would not show
    // up in paths().
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 0);
}

} // namespace
