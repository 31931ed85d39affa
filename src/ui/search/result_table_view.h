#pragma once

#include "core/search/result_row_actions.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ResultEditSession;
class SearchResult;
class ZanDataTable;

// The grid view of a result page: the kit's data grid over the page's rows, a frozen column with
// each row's action menu. In edit mode the grid edits the lines of the screen's edit session, so
// what the user typed stays through redraws until it is saved or the mode is left.
class ResultTableView : public QWidget {
    Q_OBJECT
public:
    ResultTableView(std::shared_ptr<SearchResult> page, ResultRowSettings settings,
                    std::shared_ptr<ResultEditSession> editSession, QWidget *parent = nullptr);

    [[nodiscard]] ZanDataTable *grid() const { return m_grid; }

private:
    ZanDataTable *m_grid = nullptr;
    std::shared_ptr<ResultEditSession> m_session;
};
