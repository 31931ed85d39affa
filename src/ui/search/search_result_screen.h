#pragma once

#include "core/foundation/enums.h"
#include "core/search/result_row_actions.h"
#include "core/search/result_views.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class FormHeader;
class FormHeaderBloc;
class MenuPath;
class Page;
class QToolButton;
class QVBoxLayout;
class ResultEditSession;
class SearchResultNavBar;
class SearchResultService;

struct SearchResultScreenSetup {
    std::shared_ptr<SearchResultService> service; // required
    std::optional<bool> isCloud;                  // absent: true
    bool hideAppBar = false;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<MenuPath> menuPath;
    std::optional<SearchResultDisplayType> displayType; // absent: the process-wide choice
    bool showWindowListBarDown = true;
    std::shared_ptr<FormHeader> formHeader;
};

// The screen of one result page: paging to the next and previous page, the list, tile or grid view
// of the page, the grid's edit mode with its save, and the bottom bar. Every row action of the
// views ends in this screen's handler, which prepares the row's form and opens it.
class SearchResultScreen : public QWidget {
    Q_OBJECT
public:
    explicit SearchResultScreen(SearchResultScreenSetup setup, QWidget *parent = nullptr);
    ~SearchResultScreen() override;

    [[nodiscard]] std::shared_ptr<SearchResultService> currentPage() const { return m_service; }
    [[nodiscard]] SearchResultDisplayType displayType() const { return m_displayType; }
    [[nodiscard]] QWidget *view() const { return m_view; }
    [[nodiscard]] const ResultViews::RowSelection &selection() const { return m_selection; }
    [[nodiscard]] const std::shared_ptr<ResultEditSession> &editSession() const { return m_editSession; }
    [[nodiscard]] Page *page() const { return m_page; }

    void rebuildWithSearchResultDisplayType(SearchResultDisplayType type);
    void setEditing(bool editing);
    // The paging and save actions (tests await them; the buttons detach them).
    QCoro::Task<> nextPage();
    QCoro::Task<> previousPage();
    QCoro::Task<> saveEdits();
    // A row action of a view.
    QCoro::Task<std::shared_ptr<FormHeaderBloc>> rowAction(FormAction action, Value row, int index, bool navigate);
    QCoro::Task<> postSelected(QString postPath, QString postCode);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> turnPage(bool forward);
    void showPage(std::shared_ptr<SearchResultService> service);
    void rebuildView();
    void rebuildActions();
    [[nodiscard]] ResultRowSettings rowSettings() const;
    // Drops a deleted record's row from the page (and the grid's edit lines) and shows the rest.
    void dropDeletedRow(const Value &row);

    std::shared_ptr<SearchResultService> m_service;
    SearchResultScreenSetup m_setup;
    SearchResultDisplayType m_displayType;
    bool m_isCloud = true;
    bool m_editing = false;
    bool m_busy = false;
    bool m_wideActions = true;
    ResultViews::RowSelection m_selection;
    std::shared_ptr<ResultEditSession> m_editSession;
    Page *m_page = nullptr;
    AppBar *m_appBar = nullptr;
    QWidget *m_actions = nullptr;
    QWidget *m_bodyHost = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_view;
    // The row of the page whose record the list shows in its side panel, while one is shown.
    std::optional<int> m_panelRow;
    SearchResultNavBar *m_navBar = nullptr;
};
