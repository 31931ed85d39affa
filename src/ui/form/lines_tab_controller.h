#pragma once

#include "core/form/line_headers.h"
#include "core/foundation/enums.h"
#include "ui/form/line_views.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class FlowMenu;
class QTimer;

// The body of a tab that holds lines: makes sure every line has its document (made at once for a
// few lines, when looked at for many: LineHeaders::ensureLinesToShow), then shows the lines as
// cards (the first format), a table, a step form, a hierarchy or a gantt chart, switched through
// the flow menu below. The format shown is kept on `memory` (the tab view), so a redraw after a
// line action shows the same format.
class FormMultipleEntityController : public QWidget {
    Q_OBJECT
public:
    FormMultipleEntityController(LinesContext context, QWidget *memory, QWidget *parent = nullptr);

    [[nodiscard]] FormDisplayType displayType() const { return m_displayType; }
    // A tap on a flow-menu entry: a format's key shows that format; "menu" changes nothing.
    void onTapFunc(const QString &key);

    // Lines whose rows the grid formats take in one go; more are copied this many a turn.
    static constexpr std::size_t kRowsAtOnce = 2000;
    static constexpr std::size_t kRowsPerTurn = 1000;
    [[nodiscard]] FlowMenu *flowMenu() const { return m_flow; }

private:
    void render();
    [[nodiscard]] QWidget *makePage();
    [[nodiscard]] QWidget *rowMenu(int index);
    // Whether the lines as the table and gantt formats take them (m_tableRows) are made: at once
    // for a few, else over the next turns (kRowsPerTurn a turn, then the page is drawn again).
    [[nodiscard]] bool hasTableRows();
    void makeMoreTableRows();

    LinesContext m_context;
    // The grid formats' rows: made at the first switch to either and shared by every later one (a
    // copy of 10,000 maps at each switch held the window 50-250 ms); the grid copies them again only
    // when a cell is edited in it.
    std::shared_ptr<const std::vector<Value>> m_tableRows;
    std::vector<Value> m_rowsInMaking;
    std::size_t m_rowsFor = 0; // the lines' count when the rows in making were started
    QTimer *m_rowsTurn = nullptr; // a zero timer: each slice a turn of the event loop of its own
    QPointer<QWidget> m_memory;
    FormDisplayType m_displayType = FormDisplayType::list;
    QWidget *m_page = nullptr;
    QWidget *m_footer = nullptr;
    FlowMenu *m_flow = nullptr;
};

// The body of a tab that holds one record: the detailed form, a step form or a table, switched
// by two round buttons. Adding or duplicating from the table turns the record into lines.
class FormSingleEntityController : public QWidget {
    Q_OBJECT
public:
    FormSingleEntityController(RecordContext context, Value records, QWidget *memory, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<FormDisplayType> displayType() const { return m_displayType; }
    void setDisplayType(std::optional<FormDisplayType> type);

private:
    void render();

    RecordContext m_context;
    Value m_records;
    QPointer<QWidget> m_memory;
    std::optional<FormDisplayType> m_displayType;
    QWidget *m_page = nullptr;
};
