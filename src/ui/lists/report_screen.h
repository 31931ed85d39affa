#pragma once

#include "core/foundation/enums.h"
#include "core/reports/report_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QStackedLayout;
class QTabWidget;
struct PageRequest;

// One report run: a tab per section of the run, each headed by its title (at most 20
// characters), the number of rows it holds and a refresh button, over the section's result list.
// The report runs once when the screen opens; refresh runs every section again.
class ReportScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { waiting, shown, failed };
    using Runner = std::function<QCoro::Task<std::vector<MenuAndSearchResult>>(std::optional<ReportHeader>,
                                                                                std::optional<qint64>)>;

    struct Setup {
        qint64 reportHeaderId = 0;
        std::optional<QString> reportName;
        bool showAppBar = true;
        bool showWindowListBarDown = true;
        std::optional<SearchResultDisplayType> searchResultDisplayType;
        std::optional<ReportHeader> reportHeader;

        // From a page request's data: "reportHeaderId", "reportName", "showAppBar",
        // "showWindowListBarDown", "searchResultDisplayType", "reportHeader" (the row).
        [[nodiscard]] static Setup of(const PageRequest &request);
    };

    static constexpr int kTitleLength = 20;
    inline static const QString kNoReport = QStringLiteral("No default report is defined for this module.");
    inline static const QString kNoResults =
        QStringLiteral("No results found for the saved query. Have you logged into the instance?");
    inline static const QString kRefreshing = QStringLiteral("Refreshing report data");

    // The runner runs the report (tests give their own); without one a ReportService runs it.
    explicit ReportScreen(Setup setup, Runner runner = {}, QWidget *parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int runs() const { return m_runs; }
    [[nodiscard]] const std::vector<MenuAndSearchResult> &results() const { return m_results; }
    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    [[nodiscard]] bool hasAppBar() const { return m_setup.showAppBar; }

    // Runs every section again; the tabs shown stay when the run fails.
    QCoro::Task<> refreshSearchResult();

    // The head of a tab: the title cut to its first 20 characters.
    [[nodiscard]] static QString tabTitle(const std::optional<QString> &title, int index);
    // The rows of a section: its fetched page's, else its saved query's stored rows, else 0.
    [[nodiscard]] static int countOf(const MenuAndSearchResult &result);

    static void install();

Q_SIGNALS:
    void shown();

private:
    static QCoro::Task<> firstRun(QPointer<ReportScreen> self);
    [[nodiscard]] QCoro::Task<std::vector<MenuAndSearchResult>> run();
    void showResults(std::vector<MenuAndSearchResult> results);
    void showFailure();
    QWidget *tabHead(const QString &title, int count);
    QWidget *searchResultBody(const MenuAndSearchResult &result);

    Setup m_setup;
    Runner m_runner;
    State m_state = State::waiting;
    int m_runs = 0;
    bool m_refreshing = false;
    std::vector<MenuAndSearchResult> m_results;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_waiting = nullptr;
    QTabWidget *m_tabs = nullptr;
};
