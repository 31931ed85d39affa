#include "ui/search/result_table_view.h"

#include "core/document/form_header.h"
#include "core/search/result_edit_session.h"
#include "core/search/search_result.h"
#include "ui/kit/zan_data_table.h"

#include <QVBoxLayout>

ResultTableView::ResultTableView(std::shared_ptr<SearchResult> page, ResultRowSettings settings,
                                 std::shared_ptr<ResultEditSession> editSession, QWidget *parent)
    : QWidget(parent), m_session(std::move(editSession))
{
    setObjectName(QStringLiteral("searchResultTable"));
    const bool editing = m_session && m_session->isOpen();
    ZanDataTableOptions options;
    options.instance = settings.instance;
    options.entityDefinition = settings.definition;
    options.type = editing ? ZanDataTableType::form : ZanDataTableType::searchResult;
    options.clearFilter = editing;
    options.menuPath = settings.menuPath;
    options.formHeader = editing ? m_session->document() : nullptr;
    // The grid shows a row's menu once it has the screen's callbacks; the row-action handler the
    // search screens install carries the choice out (ResultRowActions), so these only mark it.
    options.cloudCompleteButtonAction = [](QObject *, const QString &, FormAction, int, const Value &) {};
    options.completeButtonAction = [](const QString &) {};
    options.rowDeleted = settings.rowDeleted;
    // Out of edit mode the grid reads the page's rows where the page keeps them; edit mode shows
    // the lines' own copies.
    if (editing)
        m_grid = new ZanDataTable(m_session->editedRows(), std::move(options), this);
    else if (page && page->items)
        m_grid = new ZanDataTable(std::shared_ptr<const std::vector<Value>>(page, &*page->items), std::move(options), this);
    else
        m_grid = new ZanDataTable(std::vector<Value>{}, std::move(options), this);
    m_grid->setObjectName(QStringLiteral("resultGrid"));
    if (editing) {
        std::weak_ptr<ResultEditSession> weak = m_session;
        connect(m_grid->model(), &DataGridModel::cellEdited, this, [weak](int given, const QString &key, const QString &text) {
            if (auto session = weak.lock())
                session->recordEdit(given, key, text);
        });
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}
