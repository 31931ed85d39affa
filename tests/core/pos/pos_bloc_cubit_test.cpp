/*
 * Drives the cubit behind the product screen with a fake catalogue loader and checks which states
 * it emits, in which order and with what data. Each test shares one source with the loader, so it
 * can change the delay or failure between calls and count the loads afterwards. A signal spy
 * records the emitted states, and awaitTask runs a task to its end before the checks. The later
 * tests overlap a load, a search and a clear to show that the newest request decides the final
 * state.
 */
#include "core/pos/pos_bloc_cubit.h"
#include "support/await_task.h"

#include <QSignalSpy>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

using Kind = PosBlocState::Kind;

// Without a description the field stays unset rather than becoming an empty text.
PosProduct cubitProduct(qint64 category, const char *item, const char *description = nullptr)
{
    PosProduct p;
    if (description)
        p.itemDescription = QString::fromLatin1(description);
    p.mdmCategoryId = category;
    p.categoryName = QStringLiteral("C%1").arg(category);
    p.itemNumber = QString::fromLatin1(item);
    return p;
}

// A catalogue source that counts its loads and may hold each one until released.
struct Source {
    std::vector<PosProduct> products;
    int loads = 0;
    std::optional<std::string> failure;
    int delayMs = 0;
};

// The source is shared, so a test can still change it after handing the loader over. A lambda
// coroutine reads its captures through the closure object and not from its own frame, so the
// closure must outlive a load that is suspended.
PosBlocCubit::Loader loaderOf(std::shared_ptr<Source> source)
{
    return [source]() -> QCoro::Task<CategoryData> {
        // Counted before the wait, so a load that is held back or fails later counts too.
        ++source->loads;
        if (source->delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(source->delayMs);
            co_await timer;
        }
        // Read only after the delay, so the failure that applies is the one set when the wait
        // ends.
        if (source->failure)
            throw PosCatalogueError(*source->failure);
        co_return CategoryProvider::group(source->products);
    };
}

// A null catalogue and an empty one both give an empty list, so a check that must tell them apart
// has to look at the pointer.
QStringList itemsOf(const std::shared_ptr<const CategoryData> &data)
{
    QStringList out;
    if (data)
        for (const PosProduct &p : data->allProducts)
            out << p.itemNumber.value_or(QStringLiteral("(none)"));
    return out;
}

std::vector<Kind> kindsOf(const QSignalSpy &spy)
{
    std::vector<Kind> kinds;
    for (const QList<QVariant> &args : spy)
        kinds.push_back(args.at(0).value<PosBlocState>().kind);
    return kinds;
}

class PosBlocCubitTest : public testing::Test {
protected:
    void SetUp() override
    {
        // QSignalSpy keeps each argument as a QVariant, so the state type has to be known to Qt's
        // type system before a spy records it.
        qRegisterMetaType<PosBlocState>();
        m_source = std::make_shared<Source>();
        // Chosen for the search cases: "ab" is found in ABC-1 and xab, "b" in all three item
        // numbers, and "latte" only in the description of B.
        m_source->products = {cubitProduct(1, "ABC-1"), cubitProduct(2, "xab"), cubitProduct(1, "B", "Caffe latte")};
    }
    std::shared_ptr<Source> m_source;
};

} // namespace

TEST_F(PosBlocCubitTest, ALoadGoesFromInitialToLoadedWithTheWholeCatalogue)
{
    PosBlocCubit cubit(loaderOf(m_source));
    QSignalSpy spy(&cubit, &PosBlocCubit::stateChanged);
    // The spy is attached after construction and still sees Initial, so that state is emitted by
    // the load and not lost in the constructor.
    awaitTask(cubit.refreshWidget());
    EXPECT_EQ(kindsOf(spy), (std::vector<Kind>{Kind::Initial, Kind::Loaded})) << "the first emission is delivered";
    EXPECT_EQ(itemsOf(cubit.state().categoryData), (QStringList{"ABC-1", "xab", "B"}));
    EXPECT_EQ(itemsOf(cubit.state().searchResultData), (QStringList{"ABC-1", "xab", "B"}));
    EXPECT_NE(cubit.state().categoryData, cubit.state().searchResultData) << "the search result is a catalogue of its own";
    // Compares addresses, not values: two separate CategoryData objects must lead to the same
    // product objects.
    EXPECT_EQ(&cubit.state().searchResultData->allProducts[2], &cubit.state().categoryData->allProducts[2])
        << "holding the catalogue's own products, not copies";

    // A clear right after the load holds the same objects: nothing new reaches the screen.
    awaitTask(cubit.clearSearch());
    // Still the two emissions of the load, Initial and Loaded: a state equal to the current one is
    // not emitted again.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(PosBlocCubitTest, SearchesMatchTheItemNumberWithoutRegardToCaseAndNeverChangeTheCatalogue)
{
    PosBlocCubit cubit(loaderOf(m_source));
    awaitTask(cubit.refreshWidget());
    struct Case {
        const char *text;
        QStringList expected;
    };
    const Case cases[] = {
        {"ab", {"ABC-1", "xab"}},
        {"AB", {"ABC-1", "xab"}},
        {"", {"ABC-1", "xab", "B"}},
        {"b", {"ABC-1", "xab", "B"}},
        {"LATTE", {}}, // in the description of B only: the description is not searched
        {"zzz", {}},
    };
    for (const Case &c : cases) {
        // A fresh spy for each case records only that case's emissions, so the state left by the
        // previous search does not count.
        QSignalSpy spy(&cubit, &PosBlocCubit::stateChanged);
        awaitTask(cubit.searchData(QString::fromLatin1(c.text)));
        EXPECT_EQ(kindsOf(spy), (std::vector<Kind>{Kind::Searching, Kind::SearchCompleted})) << c.text;
        EXPECT_EQ(itemsOf(cubit.state().searchResultData), c.expected) << c.text;
        EXPECT_EQ(itemsOf(cubit.state().categoryData), (QStringList{"ABC-1", "xab", "B"})) << c.text;
        const CategoryData &found = *cubit.state().searchResultData;
        // Comparing the first elements works because every non-empty result in the table starts
        // with ABC-1, which is also the first product of the catalogue. An empty result has no
        // element to compare.
        if (!found.allProducts.empty())
            EXPECT_EQ(&found.allProducts[0], &cubit.state().categoryData->allProducts[0]) << c.text << ": a match is the catalogue's product";
    }
    EXPECT_EQ(m_source->loads, 1) << "searches filter the loaded catalogue";
}

// A search typed while the first load still runs waits for that load and filters it.
TEST_F(PosBlocCubitTest, ASearchBeforeTheFirstLoadFiltersTheCatalogueOnceLoaded)
{
    m_source->delayMs = 30;
    PosBlocCubit cubit(loaderOf(m_source));
    QSignalSpy spy(&cubit, &PosBlocCubit::stateChanged);
    // A QCoro task starts running when it is called, so the load is already waiting on its timer
    // when the search begins.
    auto load = cubit.refreshWidget();
    awaitTask(cubit.searchData(QStringLiteral("ab")));
    // Awaited before the checks, so that a late Loaded state from this older task would show up in
    // them.
    awaitTask(std::move(load));
    EXPECT_EQ(m_source->loads, 1) << "one load serves both";
    EXPECT_EQ(cubit.state().kind, Kind::SearchCompleted) << "the older load does not cover the newer search";
    EXPECT_EQ(itemsOf(cubit.state().searchResultData), (QStringList{"ABC-1", "xab"}));
    EXPECT_EQ(itemsOf(cubit.categoryData()), (QStringList{"ABC-1", "xab", "B"}));

    // Without any load started, a search loads the catalogue itself.
    PosBlocCubit fresh(loaderOf(m_source));
    // This cubit has had no refreshWidget call, so the search has to start the load and wait out
    // the 30 ms itself.
    awaitTask(fresh.searchData(QStringLiteral("xa")));
    EXPECT_EQ(fresh.state().kind, Kind::SearchCompleted);
    EXPECT_EQ(itemsOf(fresh.state().searchResultData), (QStringList{"xab"}));
}

// The box emptied while a search still waits for the catalogue: the cleared view is what shows.
TEST_F(PosBlocCubitTest, AStaleSearchDoesNotOverwriteANewerClear)
{
    m_source->delayMs = 30;
    PosBlocCubit cubit(loaderOf(m_source));
    QSignalSpy spy(&cubit, &PosBlocCubit::stateChanged);
    // Runs as far as the wait for the catalogue and emits Searching on the way; the clear then
    // overtakes it.
    auto search = cubit.searchData(QStringLiteral("ab"));
    awaitTask(cubit.clearSearch());
    awaitTask(std::move(search));
    // The search emits no SearchCompleted once it resumes, because the clear was asked for later.
    // Both wait on the same load, hence the single load counted below.
    EXPECT_EQ(kindsOf(spy), (std::vector<Kind>{Kind::Searching, Kind::Loaded}));
    EXPECT_EQ(itemsOf(cubit.state().categoryData), (QStringList{"ABC-1", "xab", "B"}));
    EXPECT_EQ(m_source->loads, 1);
}

TEST_F(PosBlocCubitTest, FailuresBecomeErrorStatesThatKeepTheDataAndCompareByMessage)
{
    PosBlocCubit cubit(loaderOf(m_source));
    awaitTask(cubit.refreshWidget());
    const auto catalogue = cubit.categoryData();
    // Set after the first load succeeded, so only the second refresh fails and there is a
    // catalogue to keep.
    m_source->failure = "no instance";
    QSignalSpy spy(&cubit, &PosBlocCubit::stateChanged);
    awaitTask(cubit.refreshWidget());
    ASSERT_EQ(cubit.state().kind, Kind::Error);
    EXPECT_EQ(cubit.state().message, QStringLiteral("Error in search result : no instance"));
    // Compares the shared pointers: the error state carries the very same catalogue object, not a
    // reloaded one.
    EXPECT_EQ(cubit.state().categoryData, catalogue) << "the screen goes on showing the catalogue";

    // The two states hold their data in opposite fields and are still equal, since error states
    // compare by kind and message alone.
    const PosBlocState a{Kind::Error, catalogue, nullptr, QStringLiteral("m")};
    const PosBlocState b{Kind::Error, nullptr, catalogue, QStringLiteral("m")};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (PosBlocState{Kind::Error, catalogue, nullptr, QStringLiteral("other")}));
    // Equal content at another address. Loaded states compare their data by pointer, so a reload
    // that yields the same products still counts as a change.
    auto copy = std::make_shared<const CategoryData>(*catalogue);
    EXPECT_NE((PosBlocState{Kind::Loaded, catalogue, catalogue, {}}), (PosBlocState{Kind::Loaded, copy, catalogue, {}}))
        << "an equal catalogue in another object is another state";
    EXPECT_NE((PosBlocState{Kind::Loaded, catalogue, catalogue, {}}), (PosBlocState{Kind::SearchCompleted, catalogue, catalogue, {}}));
    // Searching states ignore their data altogether, even when one side has no catalogue.
    EXPECT_EQ((PosBlocState{Kind::Searching, catalogue, nullptr, {}}), (PosBlocState{Kind::Searching, nullptr, nullptr, {}}));
}
