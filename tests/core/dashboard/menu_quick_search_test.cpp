/*
 * Exercises the quick search over menus: the pattern and start decision made from typed text, the
 * search over menu_path rows, and the cubit that publishes loading, loaded and error states. The
 * database tests insert menus and set the loaded instances before searching, because a card takes
 * its instance code from that session list. The cubit tests need no database: they hand in search
 * functions of their own, one held back by a gate so that two answers arrive out of order, and one
 * that throws.
 */
#include "dashboard_fixture.h"

#include "core/dashboard/menu_quick_search.h"
#include "core/dashboard/quick_search_cubit.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/session/session_state.h"
#include "support/await_task.h"

#include <coroutine>
#include <utility>

namespace {

// Holds a coroutine back until the test opens it. (Awaiting a Qt signal through QCoro would do,
// but not a private one such as objectNameChanged: QCoro 0.8 reads its hidden argument through a
// null pointer.)
class Gate {
public:
    // Refers to its gate, so the gate must outlive the coroutine waiting on it. With the gate
    // already open the coroutine goes on without suspending.
    struct Wait {
        Gate &gate;
        [[nodiscard]] bool await_ready() const noexcept { return gate.m_open; }
        // There is room for one handle, so a gate serves a single waiting coroutine at a time.
        void await_suspend(std::coroutine_handle<> waiting) noexcept { gate.m_waiting = waiting; }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{*this}; }
    void open()
    {
        // Set before the resume, so that a further wait reached by the resumed coroutine passes
        // straight through.
        m_open = true;
        // The handle is cleared before it is resumed, so a second open() finds nothing to resume.
        // The coroutine runs inside this call until it next suspends or ends.
        if (auto waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiting;
};

class MenuQuickSearchTest : public DashboardTest {
protected:
    // A null parent is bound as null and makes a top-level menu; so does a parent equal to the
    // menu's own path, as with stock_lov below. The module is Inventory for every menu, which the
    // search by module name relies on.
    static void addMenu(const char *pathUrl, const char *parent, const char *label, const char *description,
                        const char *applicationCode)
    {
        // The definition writes its own database form, so the stored column has the format the
        // program itself produces.
        const EntityDefinition definition(QString::fromUtf8(pathUrl), QStringLiteral("inv"), EntityType::oracleCloud);
        exec("INSERT INTO menu_path (path_url, parent_path_url, label, description, application_code, module_name,"
             " module_api, type, entity_definition) VALUES (?1, ?2, ?3, ?4, ?5, 'Inventory', 'inv', 'oracleCloud', ?6)",
             {pathUrl, parent ? Value(parent) : Value(nullptr), label, description, applicationCode,
              toStd(definition.entityForDb())});
    }
    static std::shared_ptr<AppInstance> loaded(const char *code, const char *applicationCode)
    {
        auto instance = std::make_shared<AppInstance>();
        instance->instanceName = QString::fromUtf8(code);
        instance->instanceCode = QString::fromUtf8(code);
        instance->applicationCode = QString::fromUtf8(applicationCode);
        return instance;
    }
    // The text travels under quickSearchValue, which has to hold a string: a number or a missing
    // key ends in std::invalid_argument.
    std::vector<Value> search(const char *typed)
    {
        return awaitTask(quick.getSearchResult(nullptr, Value{{"quickSearchEntity", "MenuPath"}, {"quickSearchValue", typed}}));
    }

    MenuQuickSearch quick;
};

TEST_F(MenuQuickSearchTest, FillerWordsAreDroppedAndBlanksBecomeWildcards)
{
    // "Open Stock for Move" loses "Open" and "for", then the remaining blank becomes % and one %
    // is added at each end, giving %Stock%Move%. "find" loses its only word, and the two end
    // wildcards that remain match any text. A % that was typed stays as it is.
    const struct {
        const char *typed;
        const char *pattern;
    } cases[] = {
        {"stock move", "%stock%move%"},
        {"find", "%%"},
        {"Open Stock for Move", "%Stock%Move%"},
        {"stock  name move", "%stock%%move%"}, // a double blank keeps its blank
        {"50% off", "%50%%off%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuQuickSearch::pattern(MenuQuickSearch::searchText(QString::fromUtf8(c.typed))), QString::fromUtf8(c.pattern))
            << c.typed;
}

TEST_F(MenuQuickSearchTest, FindsTopLevelMenusByTheirWordsInDescriptionOrder)
{
    // Added ahead of stock_lov although its description sorts after it, so the order of insertion
    // would fail the checks below.
    addMenu("stockMoves", nullptr, "Stock Moves", "B moves", "INV");
    addMenu("stock_lov", "stock_lov", "List of Values ", "A list", "NONE");
    addMenu("stockLines", "stockMoves", "Stock Lines", "C lines", "INV"); // a child menu: not offered
    addMenu("orders", nullptr, "Orders", "D orders", "INV");
    // Two instances of one application make the choice between them visible, while none belongs to
    // NONE.
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{loaded("FIRST", "INV"), loaded("LATER", "INV")};

    const std::vector<Value> cards = search("find stock");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_TRUE(value::toQString(cards[0]["label"]).startsWith(QStringLiteral("LOV : "))) << cards[0].dump();
    EXPECT_EQ(cards[0]["pathUrl"], "stock_lov");
    EXPECT_FALSE(cards[0].contains("instanceCode")) << "no loaded instance of its application";
    // Label and application code are followed by two blanks, which the exact comparison insists
    // on.
    EXPECT_EQ(cards[1]["label"], "Stock Moves - INV  ");
    EXPECT_EQ(cards[1]["instanceCode"], "LATER") << "the later instance of the application";
    // A menu without navigation group shows none, never "null".
    EXPECT_EQ(value::toQString(cards[1]["title"]),
              QStringLiteral("Stock Moves - INV - stockMoves - Inventory - ") + QString::number(cards[1]["menuPathId"].get<qint64>()))
        << cards[1].dump();

    // The three are stockMoves, stock_lov and orders; stockLines has the same module but stays out
    // as a child menu.
    EXPECT_EQ(search("inventory").size(), 3u) << "the module name is searched too";
}

TEST_F(MenuQuickSearchTest, NoMatchIsOneNoDataCardAndTheTextIsRequired)
{
    addMenu("orders", nullptr, "Orders", "Orders", "INV");
    SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{};
    // The second text holds quotes and an OR. It has to be compared as ordinary text, so the
    // orders menu must not turn up.
    for (const char *typed : {"returns", "x' OR '1'='1"}) {
        const std::vector<Value> cards = search(typed);
        // A search without a hit still returns one card, so a caller cannot tell a match from the
        // number of cards.
        ASSERT_EQ(cards.size(), 1u) << typed;
        EXPECT_EQ(cards[0], Value({{"message", "No data found"}})) << typed;
    }
    EXPECT_THROW(awaitTask(quick.getSearchResult(nullptr, Value{{"quickSearchValue", 5}})), std::invalid_argument);
    EXPECT_THROW(awaitTask(quick.getSearchResult(nullptr, Value::object())), std::invalid_argument);
}

TEST(QuickSearchStartRule, ShortTextWaitsAndStartOverWordsClear)
{
    // Three characters wait and four search, even for "find", which the pattern would drop. The
    // clearing words are also found inside longer words, and in either case of letters.
    const struct {
        const char *typed;
        QuickSearchStart start;
    } cases[] = {
        {"sto", QuickSearchStart::wait},
        {"stock", QuickSearchStart::search},
        {"renewal", QuickSearchStart::clear}, // holds "new"
        {"New order", QuickSearchStart::clear},
        {"order cancelled", QuickSearchStart::clear},
        {"close search", QuickSearchStart::clear},
        {"close period", QuickSearchStart::search}, // "close" alone searches
        {"find", QuickSearchStart::search},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuQuickSearch::startRule(QString::fromUtf8(c.typed)), c.start) << c.typed;
}

// A search answered after a newer one must not replace the newer text's cards.
TEST(QuickSearchCubitTest, ALateAnswerOfAnOlderTextIsDropped)
{
    // Declared before the cubit, whose search function refers to it, so it is destroyed after the
    // cubit.
    Gate gate;
    const auto cardNamed = [](const QString &typed) {
        auto path = std::make_shared<MenuPath>();
        return MenuSearchCard{path, typed, typed, nullptr};
    };
    // The first text is answered only when the gate opens; later texts at once.
    QuickSearchCubit cubit([&](QString typed) -> QCoro::Task<std::vector<MenuSearchCard>> {
        // The gate and cardNamed are captured by reference and cardNamed is used after the
        // suspension, so both have to live until the held answer is finished.
        if (typed == QLatin1String("slow"))
            co_await gate.wait();
        co_return std::vector<MenuSearchCard>{cardNamed(typed)};
    });
    std::vector<QuickSearchStatus> seen;
    // Connected before the first search so that no status is missed.
    QObject::connect(&cubit, &QuickSearchCubit::stateChanged, [&](const QuickSearchState &s) { seen.push_back(s.status); });

    // A QCoro task starts at once, so this search is already waiting at the gate when the next one
    // begins. The task is kept to be awaited at the end.
    auto slow = cubit.getSearchResult(QStringLiteral("slow"));
    awaitTask(cubit.getSearchResult(QStringLiteral("stock")));
    ASSERT_EQ(cubit.state().status, QuickSearchStatus::loaded);
    // The older search resumes only now, with the newer cards in place. Awaiting it before the
    // checks makes sure its late answer has been dealt with.
    gate.open();
    awaitTask(std::move(slow));

    ASSERT_EQ(cubit.state().cards.size(), 1u);
    EXPECT_EQ(cubit.state().cards[0].label, QStringLiteral("stock"));
    // One loading for both searches (equal states are not emitted twice), then the newer cards.
    EXPECT_EQ(seen, (std::vector<QuickSearchStatus>{QuickSearchStatus::loading, QuickSearchStatus::loaded}));
}

TEST(QuickSearchCubitTest, AFailedSearchIsAnErrorWithItsReason)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // exception is kept in the task and appears when the cubit awaits it. The cubit turns it into
    // a state, and awaitTask returns normally.
    QuickSearchCubit cubit([](QString) -> QCoro::Task<std::vector<MenuSearchCard>> {
        throw std::runtime_error("the instances are not loaded yet");
        co_return std::vector<MenuSearchCard>{};
    });
    awaitTask(cubit.getSearchResult(QStringLiteral("stock")));
    EXPECT_EQ(cubit.state().status, QuickSearchStatus::error);
    EXPECT_EQ(cubit.state().message, QStringLiteral("Error in search result : the instances are not loaded yet"));
}

} // namespace
