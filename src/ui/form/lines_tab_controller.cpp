/*
 * Shows a tab's records in one of several formats and rebuilds the page whenever the format
 * changes. Both controllers take the same path: the constructor reads a remembered format from the
 * memory widget, render() swaps the old page for a new one, and a switch control stores the new
 * format and renders again. For the table and gantt formats the lines controller first copies the
 * lines into a shared row vector, over several turns of the event loop when there are many, and a
 * spinner stands in until that is complete. The row menus end in startLineAction().
 */
#include "ui/form/lines_tab_controller.h"

#include "core/document/form_header.h"
#include "core/form/line_actions.h"
#include "core/form/line_headers.h"
#include "core/foundation/task.h"
#include "core/metadata/menu_path.h"
#include "core/shell/device_details.h"
#include "core/shell/shell_services.h"
#include "ui/kit/form_message.h"
#include "ui/kit/gantt_chart.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/zan_data_table.h"
#include "ui/navigation/flow_menu.h"
#include "ui/navigation/hierarchy_view.h"
#include "ui/shell/page_transition.h"

#include <QGridLayout>
#include <QLoggingCategory>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLinesTab, "pontum.form.lines")

namespace {

// Dynamic properties set on the memory widget, so that a body built later over the same widget
// finds what an earlier one left. The two formats have separate keys, and the single one may also
// hold -1, for no format.
const char *const kLinesFormatProperty = "pontumLinesFormat";
const char *const kSingleFormatProperty = "pontumSingleFormat";
const char *const kBizTestShownProperty = "pontumBizTestShown";

// A value that is not an array gives no rows: an object is not walked through its members, nor a
// scalar taken as a row.
std::vector<Value> linesRowsOf(const Value &items)
{
    std::vector<Value> rows;
    rows.reserve(items.is_array() ? items.size() : 0);
    if (items.is_array())
        for (const Value &item : items)
            rows.push_back(item);
    return rows;
}

QToolButton *singleSwitchButton(const QString &icon, const QString &tooltip, const QString &tag, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(tag);
    button->setToolTip(tooltip);
    const int size = qRound(DeviceDetails::defaultFontSize() * 2);
    button->setIcon(MaterialIcon::icon(icon, size, Qt::white));
    button->setIconSize(QSize(size, size));
    // The icon gets 10 pixels on each side, and half the box as corner radius turns the square
    // into a circle: a font size of 14 gives an icon of 28, a box of 48 and a radius of 24.
    const int box = size + 20;
    button->setFixedSize(box, box);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                         " QToolButton:hover { background: #455A64; }")
                              .arg(QColor(0x60, 0x7D, 0x8B).name())
                              .arg(box / 2));
    return button;
}

} // namespace

// ---- lines tab ----

FormMultipleEntityController::FormMultipleEntityController(LinesContext context, QWidget *memory, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_memory(memory)
{
    setObjectName(QStringLiteral("formMultipleEntityController"));
    // Through the palette: a sheet here reached every line card and control of the tab.
    KitStyle::fillWith(this, KitStyle::pageBg);
    // Without the property no format has been chosen on this tab yet, and the list format stays.
    if (m_memory && m_memory->property(kLinesFormatProperty).isValid())
        m_displayType = static_cast<FormDisplayType>(m_memory->property(kLinesFormatProperty).toInt());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::shared_ptr<FormHeader> &tab = m_context.record.formHeader;
    if (tab) {
        // Thousands of lines (View Data of a large chart): a line's document is made when a view
        // looks at it, never for every line up front.
        LineHeaders::ensureLinesToShow(m_context.record.appInstance, *tab, *m_context.items,
                                       m_context.record.topLevelFormHeader);
        const int inset = LinesTabLogic::messageInset(DeviceDetails::metrics().deviceWidth, *tab);
        auto *message = new FormMessage(nullptr, this);
        message->setContentsMargins(inset, 0, 0, 0);
        layout->addWidget(message);
    }
    // Comes after ensureLinesToShow(): makePage() asks the tab for its first line, and a table or
    // gantt chart without one shows only the unknown status.
    render();
}

void FormMultipleEntityController::onTapFunc(const QString &key)
{
    const std::optional<FormDisplayType> format = LinesTabLogic::formatOfKey(key);
    if (!format)
        return;
    m_displayType = *format;
    if (m_memory)
        m_memory->setProperty(kLinesFormatProperty, static_cast<int>(m_displayType));
    // A switch while the page still fades in ends the fade first: the new format is painted once,
    // not into the fade's offscreen pixmap at every frame (at load, a table's first paint so
    // repeated held the window past 100 ms).
    PageTransition::settle(this);
    // The new format is not compared with the old one, so choosing the format already shown
    // rebuilds its page too.
    render();
}

QWidget *FormMultipleEntityController::rowMenu(int index)
{
    if (m_context.hideLineActions)
        return nullptr;
    // The menu's callback runs later, from the event loop, so it holds a guarded pointer that
    // turns null if the controller is gone by then.
    QPointer<FormMultipleEntityController> self(this);
    return makeRowAddMenu([self, index](FormAction action) {
        if (!self)
            return;
        const std::shared_ptr<FormHeader> &tab = self->m_context.record.formHeader;
        // The line and its map are looked up when an entry is chosen, not when the menu is made,
        // so the action gets them as they are at that moment. An index past the items sends no
        // map.
        std::shared_ptr<FormHeader> line = tab ? tab->lineAt(std::size_t(index)) : nullptr;
        std::optional<Value> map;
        if (std::size_t(index) < self->m_context.items->size())
            map = (*self->m_context.items)[std::size_t(index)];
        startLineAction(self, self->m_context.record, action, line, map, index);
    });
}

bool FormMultipleEntityController::hasTableRows()
{
    if (m_tableRows)
        return true;
    const Value &items = *m_context.items;
    // The limit itself still counts as few: 2000 lines are copied here and now, while 2001 go to
    // the timer and take three turns (1000, 1000 and 1).
    if (items.size() <= kRowsAtOnce) {
        m_tableRows = std::make_shared<const std::vector<Value>>(linesRowsOf(items));
        return true;
    }
    if (!m_rowsTurn) {
        m_rowsTurn = new QTimer(this);
        m_rowsTurn->setSingleShot(true);
        m_rowsTurn->setInterval(0);
        connect(m_rowsTurn, &QTimer::timeout, this, &FormMultipleEntityController::makeMoreTableRows);
    }
    // Switching between table and gantt while the rows are being made comes here again. A waiting
    // timer or a part-filled vector means that a pass is under way, and it must go on rather than
    // start over.
    if (!m_rowsTurn->isActive() && m_rowsInMaking.empty()) {
        m_rowsFor = items.size();
        m_rowsInMaking.reserve(m_rowsFor);
        m_rowsTurn->start();
    }
    return false;
}

void FormMultipleEntityController::makeMoreTableRows()
{
    // The lines are looked up at every turn; lines changed in number meanwhile start it again.
    const Value &items = *m_context.items;
    // This check has to come before the slice below, or rows taken from the earlier lines would
    // stand in one vector with rows of the new ones.
    if (items.size() != m_rowsFor) {
        m_rowsInMaking = {};
        m_rowsFor = items.size();
        m_rowsInMaking.reserve(m_rowsFor);
    }
    // The end is fixed before the loop starts, so a turn adds at most kRowsPerTurn rows. With 2500
    // lines and 2000 rows made, it is min(2500, 3000) = 2500, and the last 500 are copied.
    for (std::size_t end = std::min(items.size(), m_rowsInMaking.size() + kRowsPerTurn); m_rowsInMaking.size() < end;)
        m_rowsInMaking.push_back(items[m_rowsInMaking.size()]);
    if (m_rowsInMaking.size() < items.size()) {
        m_rowsTurn->start();
        return;
    }
    m_tableRows = std::make_shared<const std::vector<Value>>(std::move(m_rowsInMaking));
    // A moved-from vector is valid but not promised to be empty, and hasTableRows() reads an empty
    // one as no pass under way.
    m_rowsInMaking = {};
    // The user may have gone to another format meanwhile; that page is left alone and the rows
    // wait for the next switch to a grid. m_tableRows must be set before this render(), which
    // would otherwise show the spinner again.
    if (m_displayType == FormDisplayType::table || m_displayType == FormDisplayType::gantt)
        render();
}

// Returns a page without a parent, which render() then adopts; an exception thrown in here is
// caught there. Formats with no page of their own, testCase and unKnown, end up with the cards.
QWidget *FormMultipleEntityController::makePage()
{
    const std::shared_ptr<FormHeader> &tab = m_context.record.formHeader;
    const std::shared_ptr<FormHeader> firstLine = tab ? tab->lineAt(0) : nullptr;
    QPointer<FormMultipleEntityController> self(this);
    switch (m_displayType) {
    case FormDisplayType::table:
    case FormDisplayType::gantt: {
        // Both take their columns from the first line's definition: without it they have none.
        if (!firstLine || !firstLine->entityDefinition)
            return new ShowUnKnownStatus();
        ZanDataTableOptions options;
        options.instance = m_context.record.appInstance;
        options.entityDefinition = firstLine->entityDefinition;
        options.type = ZanDataTableType::form;
        options.formHeader = tab;
        options.formTabTitle = std::make_shared<FormTabTitle>(m_context.record.formTabTitle);
        options.menuPath = m_context.record.menuPath;
        // Stays unset when line actions are hidden, so the grid is given no row menus to ask for.
        if (!m_context.hideLineActions)
            options.actionWidgets = [self](int index) -> QWidget * { return self ? self->rowMenu(index) : nullptr; };
        // The rows of thousands of lines are made over a few turns first, a spinner meanwhile.
        if (!hasTableRows())
            return new ShowCircularProgressIndicator();
        if (m_displayType == FormDisplayType::table) {
            auto *table = new ZanDataTable(m_tableRows, options);
            table->setObjectName(QStringLiteral("linesTable"));
            return table;
        }
        auto *gantt = new GanttChart(*m_tableRows, options);
        gantt->setObjectName(QStringLiteral("linesGantt"));
        return gantt;
    }
    case FormDisplayType::step:
        // The step form gets the same memory widget, where it keeps the line shown, so a form
        // built again later can return to that line.
        return new StepperFormSingleEntity(m_context, FormEntityType::multiple, m_memory);
    case FormDisplayType::hirearchy:
        return new HierarchyView(tab, m_context.record.topLevelFormHeader);
    case FormDisplayType::list:
    case FormDisplayType::testCase:
    case FormDisplayType::unKnown:
        break;
    }
    return new FormLineRowList(m_context);
}

void FormMultipleEntityController::render()
{
    // The old page may still have handlers on the call stack, so it is deleted only once control
    // is back in the event loop. Hiding it first takes it off the screen and out of the layout's
    // reckoning at once.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    if (m_footer) {
        m_footer->hide();
        m_footer->deleteLater();
    }
    // The cast relies on the constructor having installed a QVBoxLayout before its first render().
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The page is built from what the back end sent; one that cannot be built (a hierarchy too
    // large to lay out, memory that runs out) shows why in place of the lines instead of ending
    // the app.
    try {
        m_page = makePage();
    } catch (const std::exception &e) {
        qCWarning(lcLinesTab).noquote() << "the lines page cannot be built:" << e.what();
        // When makePage() throws, m_page still points to the old page, already due for deletion,
        // so it must be replaced here before the lines below use it.
        m_page = new ShowErrorStatus(QStringLiteral("The lines cannot be shown."));
    }
    m_page->setParent(this);
    layout->addWidget(m_page, 1);
    // Qt hides a widget when its parent is set, and a child added to a window already on screen
    // stays hidden until it is shown.
    m_page->show();

    // The flow menu sits in a strip of its own below the page, so it never hides a line.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("linesFlowStrip"));
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(qRound(DeviceDetails::defaultFontSize() * 2), 2, 8, 4);
    QList<FlowMenuItem> items;
    QPointer<FormMultipleEntityController> self(this);
    for (const auto &entry : LinesTabLogic::flowMenuFor(m_displayType))
        items.append(FlowMenuItem{.icon = entry.icon,
                                  .tooltip = entry.text,
                                  .onPressed =
                                      [self](const QString &key) {
                                          if (!self)
                                              return;
                                          // Switching from inside the menu's own press: let the press end first.
                                          QTimer::singleShot(0, self, [self, key] {
                                              if (self)
                                                  self->onTapFunc(key);
                                          });
                                      },
                                  .argument = entry.key});
    // The menu belongs to the strip, so a pointer taken from flowMenu() holds only until the next
    // render().
    m_flow = new FlowMenu(items, ElementPosition::right, m_footer);
    m_flow->setObjectName(QStringLiteral("linesFlowMenu"));
    row->addWidget(m_flow);
    row->addStretch(1);
    layout->addWidget(m_footer);
    m_footer->show();
}

// ---- single record ----

FormSingleEntityController::FormSingleEntityController(RecordContext context, Value records, QWidget *memory,
                                                       QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_records(std::move(records)), m_memory(memory)
{
    setObjectName(QStringLiteral("formSingleEntityController"));
    // There are three cases. Without the property, firstSingleLayout() picks the format; a stored
    // value of 0 or more is the format itself; -1 leaves m_displayType empty, which render() shows
    // as the detailed form.
    if (m_memory && m_memory->property(kSingleFormatProperty).isValid()) {
        const int stored = m_memory->property(kSingleFormatProperty).toInt();
        if (stored >= 0)
            m_displayType = static_cast<FormDisplayType>(stored);
    } else {
        m_displayType = LinesTabLogic::firstSingleLayout(
            m_context.formTabTitle, m_context.menuPath.get(),
            m_context.formHeader ? m_context.formHeader->formViewMode : std::nullopt);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    render();
    const bool testCase = m_context.menuPath && m_context.menuPath->defaultDisplay == FormDisplayType::testCase;
    // The flag is set on the memory before the page is pushed, so a body rebuilt on the same tab
    // does not open the test page again. Without a memory widget, each body made opens it.
    if (testCase && !(m_memory && m_memory->property(kBizTestShownProperty).toBool())) {
        if (m_memory)
            m_memory->setProperty(kBizTestShownProperty, true);
        QPointer<FormSingleEntityController> self(this);
        // Waits for the event loop, so that the constructor has returned before another page is
        // pushed from this widget.
        QTimer::singleShot(0, this, [self] {
            ShellNavigation *navigation = ShellServices::navigation();
            if (!self || !navigation)
                return;
            PageRequest request;
            request.page = PageNames::bizTestScreen;
            request.instance = self->m_context.appInstance;
            request.menuPath = self->m_context.menuPath;
            request.entityDefinition = self->m_context.formHeader ? self->m_context.formHeader->entityDefinition : nullptr;
            request.formHeader = self->m_context.formHeader;
            navigation->push(self, request);
        });
    }
}

void FormSingleEntityController::setDisplayType(std::optional<FormDisplayType> type)
{
    m_displayType = type;
    // No format is stored as -1 instead of clearing the property, since a missing property would
    // make the next body pick its first layout afresh.
    if (m_memory)
        m_memory->setProperty(kSingleFormatProperty, type ? static_cast<int>(*type) : -1);
    render();
}

void FormSingleEntityController::render()
{
    // The page holds the switch buttons as well as the body, so both are replaced together, and
    // the deletion waits for the event loop as in the lines controller.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("singleEntityPage"));
    auto *grid = new QGridLayout(m_page);
    grid->setContentsMargins(0, 0, 0, 0);
    QWidget *body = nullptr;
    struct Switch {
        QString icon, tooltip, tag;
        std::optional<FormDisplayType> target;
    };
    // Filled below with the two formats other than the one shown.
    std::vector<Switch> switches;
    LinesContext lines{.record = m_context, .items = lineItemsOf(m_records), .hideLineActions = false};
    QPointer<FormSingleEntityController> self(this);
    if (m_displayType == FormDisplayType::table) {
        ZanDataTableOptions options;
        options.instance = m_context.appInstance;
        options.entityDefinition = m_context.formHeader ? m_context.formHeader->entityDefinition : nullptr;
        options.type = ZanDataTableType::form;
        options.formHeader = m_context.formHeader;
        options.formTabTitle = std::make_shared<FormTabTitle>(m_context.formTabTitle);
        options.menuPath = m_context.menuPath;
        options.actionWidgets = [self](int) -> QWidget * {
            if (!self)
                return nullptr;
            return makeRowAddMenu([self](FormAction action) {
                if (!self || !self->m_context.formHeader)
                    return;
                const std::shared_ptr<FormHeader> &tab = self->m_context.formHeader;
                // The line is copied from the tab's header before convertMapToListFormData() works
                // on that header, so it carries the state from before the change. It then gets an
                // empty line list of its own, as it stands for one record.
                std::shared_ptr<FormHeader> line = FormHeader::withCopy(*tab);
                line->formLines = std::make_shared<FormHeader::Lines>();
                LinesTabLogic::convertMapToListFormData(*tab);
                std::optional<Value> map;
                // Records that are empty or not an array send the action without a map.
                if (self->m_records.is_array() && !self->m_records.empty())
                    map = self->m_records.front();
                startLineAction(self, self->m_context, action, line, map, 0);
            });
        };
        auto *table = new ZanDataTable(linesRowsOf(m_records), options, m_page);
        table->setObjectName(QStringLiteral("singleEntityTable"));
        body = table;
        switches = {{QStringLiteral("view_agenda"), QStringLiteral("View data in list format"),
                     QStringLiteral("viewDataInListFormat"), FormDisplayType::list},
                    {QStringLiteral("stairs"), QStringLiteral("View simple step form"),
                     QStringLiteral("viewDataInSimpleStepsFormat"), FormDisplayType::step}};
    } else if (m_displayType == FormDisplayType::step) {
        // No memory is passed, as a single record has no place among lines to remember.
        body = new StepperFormSingleEntity(lines, FormEntityType::single, nullptr, m_page);
        switches = {{QStringLiteral("description"), QStringLiteral("View detailed form"), QStringLiteral("viewDetailForm"),
                     FormDisplayType::list},
                    {QStringLiteral("grid_on"), QStringLiteral("View form data in tabular format"),
                     QStringLiteral("viewHeaderDataInTabularFormat"), FormDisplayType::table}};
    } else {
        // Reached for the list format, for no format at all, and for formats without a page here,
        // such as gantt.
        body = new FormWidgetSingleEntity(m_context, m_records, m_page);
        switches = {{QStringLiteral("stairs"), QStringLiteral("View simple step form"),
                     QStringLiteral("viewDataInSimpleStepsFormat"), FormDisplayType::step},
                    {QStringLiteral("grid_on"), QStringLiteral("View form data in tabular format"),
                     QStringLiteral("viewHeaderDataInTabularFormat"), FormDisplayType::table}};
    }
    grid->addWidget(body, 0, 0);
    // The round switches sit in a strip of their own under the body, side by side: laid over the
    // body they covered the controls at the end of its rows (the camera buttons of text fields).
    auto *floating = new QWidget(m_page);
    floating->setObjectName(QStringLiteral("singleEntitySwitches"));
    auto *column = new QHBoxLayout(floating);
    column->setContentsMargins(0, 4, 16, 8);
    column->setSpacing(8);
    for (const Switch &s : switches) {
        QToolButton *button = singleSwitchButton(s.icon, s.tooltip, s.tag, floating);
        // Copied for the click handler, which runs after the local switches are gone.
        const std::optional<FormDisplayType> target = s.target;
        connect(button, &QToolButton::clicked, this, [self, target] {
            if (!self)
                return;
            // setDisplayType() replaces the page this button sits on, so the click is allowed to
            // end first.
            QTimer::singleShot(0, self, [self, target] {
                if (self)
                    self->setDisplayType(target);
            });
        });
        column->addWidget(button);
    }
    // The body's row takes all the spare height, and the strip keeps to its own.
    grid->setRowStretch(0, 1);
    grid->addWidget(floating, 1, 0, Qt::AlignRight | Qt::AlignBottom);
    layout()->addWidget(m_page);
    m_page->show();
}
