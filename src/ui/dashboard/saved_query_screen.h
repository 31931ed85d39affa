#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/saved_search_result.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class QStackedLayout;
class QTableWidget;
class QToolButton;
class SearchResultService;
struct PageRequest;

// A saved query run once when the screen opens; its page is shown in a table and paged with the
// previous and next controls, each page shown as fetched. As a page of its own it has a title bar.
class SavedSearchResultScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool isFullPage = true;
        std::optional<SearchResultDisplayType> searchResultDisplayType;
        std::optional<bool> showWindowListBarDown;
    };
    SavedSearchResultScreen(SavedSearchResult savedQuery, Options options, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] std::shared_ptr<SearchResultService> currentPage() const { return m_service; }
    [[nodiscard]] int runs() const { return m_runs; }
    [[nodiscard]] int shownRows() const;
    void previousPage();
    void nextPage();

    [[nodiscard]] static QWidget *makePage(const PageRequest &request);

Q_SIGNALS:
    void pageShown();

private:
    static QCoro::Task<> run(QPointer<SavedSearchResultScreen> self, SavedSearchResult query);
    static QCoro::Task<> turn(QPointer<SavedSearchResultScreen> self, int offset);
    void showPage(std::shared_ptr<SearchResultService> service);
    void showFailure();
    void updateControls();

    SavedSearchResult m_query;
    Options m_options;
    std::shared_ptr<SearchResultService> m_service;
    bool m_loading = true;
    int m_runs = 0;
    QStackedLayout *m_stack = nullptr;
    QTableWidget *m_table = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
};

