#pragma once

#include "core/foundation/shared_task.h"
#include "core/pos/pos_catalogue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A state of the point-of-sale screen. The catalogue values are shared and never changed once a
// state holds them. Equality decides which states reach the screen: a loaded or search-completed
// state equals one of its kind holding the very same two catalogue objects; an error equals an
// error with the same message, whatever data it carries; Initial and Searching equal their kind.
struct PosBlocState {
    enum class Kind { Initial, Searching, Loaded, SearchCompleted, Error };
    Kind kind = Kind::Initial;
    std::shared_ptr<const CategoryData> categoryData;
    std::shared_ptr<const CategoryData> searchResultData;
    QString message; // Error only

    friend bool operator==(const PosBlocState &a, const PosBlocState &b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Kind::Initial:
        case Kind::Searching:
            return true;
        case Kind::Loaded:
        case Kind::SearchCompleted:
            return a.categoryData == b.categoryData && a.searchResultData == b.searchResultData;
        case Kind::Error:
            return a.message == b.message;
        }
        return false;
    }
};

// The controller of the point-of-sale screen: loads the catalogue, filters it by item number and
// clears the filter. Every failure becomes an Error state carrying the data held before it; no
// operation throws. A later operation makes the results of earlier ones stale: only the newest
// operation's state is shown.
class PosBlocCubit : public QObject {
    Q_OBJECT
public:
    // Gives the catalogue; the app's asks a new CategoryProvider.
    using Loader = std::function<QCoro::Task<CategoryData>()>;

    static inline const QString kErrorPrefix = QStringLiteral("Error in search result : ");

    explicit PosBlocCubit(Loader loader = {}, QObject *parent = nullptr);

    [[nodiscard]] const PosBlocState &state() const { return m_state; }
    [[nodiscard]] const std::shared_ptr<const CategoryData> &categoryData() const { return m_categoryData; }
    [[nodiscard]] const std::shared_ptr<const CategoryData> &searchResultData() const { return m_searchResultData; }
    // Whether refreshWidget has been asked for since the controller was made.
    [[nodiscard]] bool hasStartedLoading() const { return m_loadStarted; }

    // Initial, then Loaded with the catalogue (or Error).
    QCoro::Task<> refreshWidget();
    // Searching, then SearchCompleted with the products whose item number contains the text,
    // letter case aside (or Error). Before the first load it waits for the catalogue (the one
    // loading, or a new load) and filters that.
    QCoro::Task<> searchData(QString text);
    // Loaded with the current catalogue.
    QCoro::Task<> clearSearch();

    // Products of `all` whose item number contains `text` without regard to case, in order, in a
    // list of their own that shares the products of `all`.
    [[nodiscard]] static PosProductList matching(const PosProductList &all, const QString &text);

Q_SIGNALS:
    void stateChanged(const PosBlocState &state);

private:
    void emitState(PosBlocState state);
    PosBlocState errorState(const QString &text) const;
    // Loads the catalogue first when `load`; then, unless a later call has begun or the holder is
    // gone, shows Loaded with the current catalogue, or Error with why the load failed.
    QCoro::Task<> showCatalogue(int generation, bool load);
    // The catalogue: the load running, else a new one. Stores it as the current catalogue.
    QCoro::Task<std::shared_ptr<const CategoryData>> loadCatalogue();

    Loader m_loader;
    PosBlocState m_state;
    bool m_emitted = false;
    bool m_loadStarted = false;
    int m_generation = 0;
    std::shared_ptr<const CategoryData> m_categoryData;
    std::shared_ptr<const CategoryData> m_searchResultData;
    task::SharedLoad<std::shared_ptr<const CategoryData>> m_load;
};
