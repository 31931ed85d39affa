/*
 * Runs the loads and searches of a product catalogue and reports them as states through emitState.
 * Each operation takes a new number from m_generation before it waits, and shows its outcome only
 * if that number is still the newest afterwards. Loads go through m_load, so overlapping
 * operations wait for the same one. A finished load is stored even when the operation that asked
 * for it has been overtaken.
 */
#include "core/pos/pos_bloc_cubit.h"

#include <QPointer>

namespace {

// A search's result: the catalogue's categories and the products found, picked from the
// catalogue's own products (none is copied).
std::shared_ptr<const CategoryData> posWithProducts(const CategoryData &catalogue, PosProductList products)
{
    auto data = std::make_shared<CategoryData>();
    data->categories = catalogue.categories;
    data->categoryProducts = catalogue.categoryProducts;
    data->allProducts = std::move(products);
    return data;
}

} // namespace

PosBlocCubit::PosBlocCubit(Loader loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
{
    if (!m_loader)
        m_loader = [] { return CategoryProvider::shared().getCategories(); };
}

void PosBlocCubit::emitState(PosBlocState state)
{
    // The first state must pass even when it equals the default m_state: the Initial of a first
    // refreshWidget would otherwise never be signalled.
    if (m_emitted && state == m_state)
        return;
    m_emitted = true;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

PosBlocState PosBlocCubit::errorState(const QString &text) const
{
    return PosBlocState{PosBlocState::Kind::Error, m_categoryData, m_searchResultData, kErrorPrefix + text};
}

PosProductList PosBlocCubit::matching(const PosProductList &all, const QString &text)
{
    const QString wanted = text.toLower();
    // Positions in `all`, not products, are collected; picked() turns them into positions in the
    // underlying list when `all` is itself a selection. An empty text matches every product.
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The catalogue holds no product without an item number (it refuses one when it loads).
        if (all[i].itemNumber.value_or(QString()).toLower().contains(wanted))
            found.push_back(i);
    }
    return all.picked(std::move(found));
}

QCoro::Task<std::shared_ptr<const CategoryData>> PosBlocCubit::loadCatalogue()
{
    const Loader loader = m_loader;
    auto run = m_load.run([loader]() -> QCoro::Task<std::shared_ptr<const CategoryData>> {
        auto fetch = loader();
        CategoryData data = co_await std::move(fetch);
        co_return std::make_shared<const CategoryData>(std::move(data));
    });
    QPointer<PosBlocCubit> self(this);
    std::shared_ptr<const CategoryData> catalogue = co_await std::move(run);
    // Several callers may wake with the same catalogue. Only the first stores it; a later one
    // would replace the search result with a new object, and states compare these by pointer.
    if (self && self->m_categoryData != catalogue) {
        self->m_categoryData = catalogue;
        // A search result of its own that finds everything: it shares the catalogue's products.
        self->m_searchResultData = std::make_shared<const CategoryData>(*catalogue);
    }
    co_return catalogue;
}

QCoro::Task<> PosBlocCubit::refreshWidget()
{
    const int generation = ++m_generation;
    m_loadStarted = true;
    emitState(PosBlocState{});
    return showCatalogue(generation, true);
}

QCoro::Task<> PosBlocCubit::showCatalogue(int generation, bool load)
{
    QPointer<PosBlocCubit> self(this);
    // Kept until after the stale check, so that an overtaken operation does not show its failure
    // either.
    std::optional<QString> failure;
    if (load) {
        try {
            auto loading = loadCatalogue();
            co_await std::move(loading);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    // The controller may have been destroyed during the wait, so `self` is tested before any
    // member is read.
    if (!self || generation != self->m_generation)
        co_return;
    if (failure)
        self->emitState(self->errorState(*failure));
    else
        self->emitState({PosBlocState::Kind::Loaded, self->m_categoryData, self->m_searchResultData, {}});
}

QCoro::Task<> PosBlocCubit::searchData(QString text)
{
    const int generation = ++m_generation;
    QPointer<PosBlocCubit> self(this);
    emitState(PosBlocState{PosBlocState::Kind::Searching, {}, {}, {}});
    std::optional<QString> failure;
    std::shared_ptr<const CategoryData> catalogue = m_categoryData;
    try {
        // A catalogue without products counts as not loaded, so a search then asks for it again.
        if (!catalogue || catalogue->allProducts.empty()) {
            auto load = loadCatalogue();
            catalogue = co_await std::move(load);
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || generation != self->m_generation)
        co_return;
    if (failure) {
        self->emitState(self->errorState(*failure));
        co_return;
    }
    self->m_searchResultData = posWithProducts(*catalogue, matching(catalogue->allProducts, text));
    self->emitState({PosBlocState::Kind::SearchCompleted, catalogue, self->m_searchResultData, {}});
}

QCoro::Task<> PosBlocCubit::clearSearch()
{
    // Cleared before the first load ended: the catalogue being loaded is what the screen shows.
    return showCatalogue(++m_generation, !m_categoryData);
}
