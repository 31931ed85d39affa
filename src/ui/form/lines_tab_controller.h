#pragma once

#include "core/form/line_headers.h"
#include "core/foundation/enums.h"
#include "ui/form/line_views.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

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
    [[nodiscard]] FlowMenu *flowMenu() const { return m_flow; }

private:
    void render();
    [[nodiscard]] QWidget *makePage();
    [[nodiscard]] QWidget *rowMenu(int index);
    // The lines as the table and gantt formats take them.
    [[nodiscard]] std::shared_ptr<const std::vector<Value>> tableRows();

    LinesContext m_context;
    std::shared_ptr<const std::vector<Value>> m_tableRows; // the grid formats' rows, once made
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
