/*
 * Builds the request, response and validation panels of one test case, which all work on the same
 * shared BizTestCaseData. Each constructor lays out its tabs, connects to the cubit's stateChanged
 * and then refreshes once by hand. While the state is FetchingData a refresh puts spinners in the
 * boxes; in other states it builds new views from the data, with a note where there is nothing to
 * list. Input goes back into the data through text controllers, the instance choice and the header
 * grid, whose rows have to be read out before the grid is replaced.
 */
#include "ui/biztest/biz_test_panels.h"

#include "core/biztest/biz_test_answer.h"
#include "core/biztest/biz_test_case_data.h"
#include "core/biztest/biz_test_cubit.h"
#include "core/document/form_header.h"
#include "core/form/field_args.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/session/session_state.h"
#include "core/shell/search_navigation.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/swapped_body.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/zan_data_table.h"
#include "ui/login/instance_list.h"
#include "ui/navigation/list_data_tree_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFetching = QStringLiteral("Fetching rest api data");
const QString kNoElements = QStringLiteral("No elements found!");
// Also the filter for stored header rows: refreshHeaders copies these keys and leaves out the
// rest.
const QStringList kHeaderColumns{QStringLiteral("element_name"), QStringLiteral("condition"), QStringLiteral("value")};

QTabWidget *panelTabs(const BizTestCaseData &data)
{
    auto *tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab:selected { border-bottom: 3px solid %1; }")
                            .arg(KitStyle::rgba(data.tabColor)));
    return tabs;
}

// A box no higher than the panel's view height.
SwappedBody *viewBox(double height)
{
    auto *box = new SwappedBody;
    box->setMinimumHeight(120);
    box->setMaximumHeight(static_cast<int>(height));
    return box;
}

QLabel *note(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A text editor bound both ways to a text controller.
QPlainTextEdit *boundEditor(const std::shared_ptr<TextController> &controller, const char *name)
{
    // The text is set in the constructor, before the connections exist, so opening an editor does
    // not write back to the controller.
    auto *editor = new QPlainTextEdit(controller->text());
    editor->setObjectName(QString::fromLatin1(name));
    // The controller is the context object, so the connection ends when either side is destroyed
    // and the raw pointers in the lambda are not used after that.
    QObject::connect(editor, &QPlainTextEdit::textChanged, controller.get(),
                     [editor, c = controller.get()] { c->setText(editor->toPlainText()); });
    // The comparison ends the round trip. Typing "a" sets the controller to "a", which signals
    // back here, where the editor already holds "a" and nothing more happens. Without it,
    // setPlainText would run on each keystroke and send the cursor back to the start.
    QObject::connect(controller.get(), &TextController::textChanged, editor, [editor](const QString &text) {
        if (editor->toPlainText() != text)
            editor->setPlainText(text);
    });
    return editor;
}

// The stored rows of a child tab of the case document, when it holds a list under "items".
const Value *storedRows(const BizTestCaseData &data, const QString &key)
{
    if (!data.formHeader || !data.formHeader->childForms)
        return nullptr;
    // This is a second owner of the child; the one in childForms keeps the rows alive after the
    // return. The pointer handed out is good only until that form data is changed, so callers use
    // it at once.
    const std::shared_ptr<FormHeader> child = data.formHeader->childForms->value(key);
    if (!child || !child->formData)
        return nullptr;
    const Value *items = value::find(*child->formData, "items");
    // An empty list counts as no stored rows, so callers that get a pointer can rely on at least
    // one row.
    return items && items->is_array() && !items->empty() ? items : nullptr;
}

// True for a child tab without any rows too, where storedRows gives null. refreshHeaders needs the
// difference: such a tab gets a starting row, a missing tab gets none.
bool hasChildTab(const BizTestCaseData &data, const QString &key)
{
    return data.formHeader && data.formHeader->childForms && data.formHeader->childForms->value(key);
}

Value newHeaderRow()
{
    Value row = Value::object();
    row["element_name"] = "";
    row["condition"] = "=";
    row["value"] = "";
    return row;
}

// The grids of all three panels start from these options, so they share the case's instance and
// definitions and differ only in type and in what the caller adds.
ZanDataTableOptions gridOptions(const BizTestCaseData &data, ZanDataTableType type)
{
    ZanDataTableOptions options;
    options.instance = data.appInstance;
    options.entityDefinition = data.entityDefinition;
    options.formHeader = data.formHeader;
    options.type = type;
    return options;
}

bool fetching(const BizTestState &state) { return state.kind == BizTestState::Kind::FetchingData; }

} // namespace

// ---- request ----

BizTestRequest::BizTestRequest(double width, std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_cubit(cubit), m_headers(viewBox(m_data->panelHeight))
{
    // The initializer list moves the parameter into m_data and then reads the panel height from
    // m_data, so m_data must stay declared before m_headers in the class.
    setObjectName(QStringLiteral("bizTestRequest"));
    QTabWidget *tabs = panelTabs(*m_data);
    tabs->addTab(basicTab(), QStringLiteral("Basic"));
    // Kept with the case for reference: a run sends no header of its own.
    auto *headerPage = new QWidget;
    auto *headerColumn = new QVBoxLayout(headerPage);
    headerColumn->setContentsMargins(0, 4, 0, 0);
    auto *notSent = new QLabel(QStringLiteral("Kept with the case; not sent with the request."));
    notSent->setObjectName(QStringLiteral("headersNotSent"));
    notSent->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
    headerColumn->addWidget(notSent);
    headerColumn->addWidget(m_headers, 1);
    tabs->addTab(headerPage, QStringLiteral("Headers (not sent)"));
    tabs->addTab(bodyTab(), QStringLiteral("Body"));
    // The panel height is meant for the page alone, so the tab bar's height is added: 300 with a
    // bar of 28 makes 328. The bar is measured after the tabs are in, because its size hint
    // depends on them.
    tabs->setFixedHeight(static_cast<int>(m_data->panelHeight) + tabs->tabBar()->sizeHint().height());
    m_panel = new PanelBox(static_cast<int>(width), QStringLiteral("Request"), tabs, Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    setPanelWidth(static_cast<int>(width));
    // The signal tells only of later changes; the call after it fills the box for the state the
    // cubit is in already.
    connect(cubit, &BizTestCubit::stateChanged, this, &BizTestRequest::refreshHeaders);
    refreshHeaders(cubit->state());
}

// Widths below 200 are raised to 200, so 150 gives 200 and 640 stays 640. The panel gets the same
// limit as the widget around it. m_panel must exist by then, which is why the constructor calls
// this last in its layout work.
void BizTestRequest::setPanelWidth(int width)
{
    setFixedWidth(std::max(width, 200));
    m_panel->setMaximumWidth(std::max(width, 200));
}

QWidget *BizTestRequest::basicTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    auto *row = new QHBoxLayout;
    // Without an instance, or with one that has no id yet, nothing is preselected.
    const std::optional<qint64> selected = m_data->appInstance ? m_data->appInstance->id : std::nullopt;
    QPointer<BizTestRequest> self(this);
    m_instances = new InstanceListWidget(
        std::max(120.0, width() * 0.92 - 32), [self](std::optional<qint64> id) {
            if (self)
                self->setInstanceValue(id);
        },
        selected);
    row->addWidget(m_instances, 1);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("searchAddInstance"));
    add->setAutoRaise(true);
    add->setToolTip(QStringLiteral("Search/Add instance"));
    add->setAccessibleName(QStringLiteral("Search/Add instance"));
    add->setIcon(MaterialIcon::icon(QStringLiteral("add_circle"), 24, KitStyle::headerBg()));
    // A false answer means the search screen was not opened, and the user is told so instead of
    // seeing a button that does nothing.
    connect(add, &QToolButton::clicked, this, [this] {
        if (!GlobalStates::navigateToSearchScreen(this, QStringLiteral("app_instance")))
            GlobalStates::showBottomSheet(this, QStringLiteral("There is no menu for the table app_instance."));
    });
    row->addWidget(add, 0, Qt::AlignBottom);
    column->addLayout(row);

    // The field shares resourcePathController with the case, so the chosen path needs no callback
    // of its own. It is given the default local instance, not the one picked in the list above,
    // which is the instance under test.
    FieldArgs args;
    args.entityFormField = m_data->menuPathField;
    args.eName = QStringLiteral("EntityPath");
    args.eLabel = QStringLiteral("EntityPath");
    args.eValue = m_data->resourcePathController->text();
    args.inputType = InputType::defferedSelect;
    args.isReadonly = false;
    args.textEditingController = m_data->resourcePathController;
    args.appInstance = SessionState::defaultLocalInstance();
    auto *entityPath = new GenericFormField(std::move(args));
    entityPath->setObjectName(QStringLiteral("bizTestEntityPath"));
    column->addWidget(entityPath);
    column->addStretch(1);
    return page;
}

QWidget *BizTestRequest::bodyTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(new QLabel(QStringLiteral("Body")));
    QPlainTextEdit *editor = boundEditor(m_data->bodyController, "bizTestBody");
    editor->setPlaceholderText(QStringLiteral("{ \"name\": \"value\" }"));
    column->addWidget(editor, 1);
    return page;
}

void BizTestRequest::setInstanceValue(std::optional<qint64> id)
{
    // The id must be tested before the loop: two empty optionals compare equal, so a missing id
    // would match the first instance that has none. An id that is not in the loaded list leaves
    // the case as it was.
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded || !id)
        return;
    for (const std::shared_ptr<AppInstance> &instance : *loaded) {
        if (instance && instance->id == id) {
            // An instance without a host name clears the end point rather than keeping the address
            // of the one chosen before.
            m_data->endPointController->setText(instance->hostName.value_or(QString()));
            m_data->appInstance = instance;
            return;
        }
    }
}

// Reads the grid's rows back into the case before a rebuild. A spinner or note holds no grid, so
// nothing is read then. The row counts must agree: once the data has gained or lost a row, the
// grid on screen is out of date and must not overwrite it.
void BizTestRequest::keepEditedHeaderRows()
{
    auto *grid = m_headers->current() ? m_headers->current()->findChild<ZanDataTable *>() : nullptr;
    if (grid && m_data->headerRows && grid->model()->givenRows().size() == m_data->headerRows->size())
        m_data->headerRows = grid->model()->givenRows();
}

void BizTestRequest::refreshHeaders(const BizTestState &state)
{
    if (fetching(state)) {
        m_headers->showView(new ShowCircularProgressIndicator(kFetching));
        return;
    }
    // Has to come before the rows are looked at below, since the new grid is built from them.
    keepEditedHeaderRows();
    if (hasChildTab(*m_data, BizTestCubit::kHeaderTabKey)) {
        // Stored rows are taken over only while the case has no header rows yet; on later
        // refreshes the rows in the case, with the user's edits, win over the stored ones.
        if (const Value *stored = storedRows(*m_data, BizTestCubit::kHeaderTabKey); stored && !m_data->headerRows) {
            std::vector<Value> rows;
            for (const Value &storedRow : *stored) {
                // A stored row with an id, element_name "Accept", condition "=" and value "x"
                // keeps the last three and loses the id. An entry that is not an object becomes an
                // empty row, so the number of rows stays the same.
                Value row = Value::object();
                if (storedRow.is_object())
                    for (const auto &[key, entry] : storedRow.items())
                        if (kHeaderColumns.contains(QString::fromStdString(key)))
                            row[key] = entry;
                rows.push_back(std::move(row));
            }
            m_data->headerRows = std::move(rows);
        } else if (!m_data->headerRows || m_data->headerRows->empty()) {
            // A tab with nothing to show starts with one row to fill in: update() merges the three
            // header columns into a row that already has its "actions" key.
            Value first = newHeaderRow();
            Value row = Value::object();
            row["actions"] = "";
            row.update(first);
            m_data->headerRows = std::vector<Value>{row};
        }
    }
    // Reached without rows only when the case has no header tab, because the branch above makes
    // sure of at least one row otherwise.
    if (!m_data->headerRows || m_data->headerRows->empty()) {
        m_headers->showView(note(kNoElements, "noHeaderElements"));
        return;
    }
    // The grid needs this wrapper: keepEditedHeaderRows looks for it with findChild, which
    // searches the children of the current view but not the view itself.
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    ZanDataTableOptions options = gridOptions(*m_data, ZanDataTableType::form);
    QPointer<BizTestRequest> self(this);
    // The first row cannot be removed; every other row has its remove button.
    options.actionWidgets = [self](int index) -> QWidget * {
        if (!self || index == 0)
            return new QWidget;
        auto *remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove element"));
        remove->setAccessibleName(QStringLiteral("Remove element"));
        remove->setIcon(MaterialIcon::icon(QStringLiteral("remove_circle"), 20, KitStyle::headerBg()));
        // The index is fixed when the button is made. It stays right because each removal or
        // addition rebuilds the grid and its buttons.
        QObject::connect(remove, &QToolButton::clicked, self, [self, index] {
            if (!self || !self->m_data->headerRows)
                return;
            // Edits are saved while the counts still agree, and only then is the row erased. The
            // refresh tries to save once more, but with 3 rows in the old grid and 2 in the data
            // the counts differ, so the removed row does not come back.
            self->keepEditedHeaderRows();
            if (index < static_cast<int>(self->m_data->headerRows->size()))
                self->m_data->headerRows->erase(self->m_data->headerRows->begin() + index);
            self->refreshHeaders(self->m_cubit->state());
        });
        return remove;
    };
    auto *table = new ZanDataTable(*m_data->headerRows, options);
    table->setObjectName(QStringLiteral("bizTestHeaderRows"));
    grid->addWidget(table, 0, 0);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addANewRowForRequestHeader"));
    add->setFixedSize(32, 32);
    add->setAutoRaise(true);
    add->setToolTip(QStringLiteral("Add a new row"));
    add->setAccessibleName(QStringLiteral("Add a new row"));
    add->setIcon(MaterialIcon::icon(QStringLiteral("add_circle"), 28, KitStyle::headerBg()));
    // Same order as for removal: save the edits, change the rows, rebuild. With 2 rows in the grid
    // and 3 in the data, the save inside the refresh is skipped and the new row stays.
    connect(add, &QToolButton::clicked, this, [this] {
        keepEditedHeaderRows();
        if (!m_data->headerRows)
            m_data->headerRows.emplace();
        m_data->headerRows->push_back(newHeaderRow());
        refreshHeaders(m_cubit->state());
    });
    // Placed in the same cell as the table so that it lies over its top right corner; raise()
    // keeps it in front, where it can be clicked.
    grid->addWidget(add, 0, 0, Qt::AlignTop | Qt::AlignRight);
    add->raise();
    m_headers->showView(view);
}

// ---- response ----

BizTestResponse::BizTestResponse(double width, std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_text(viewBox(m_data->panelHeight)), m_list(viewBox(m_data->panelHeight)),
      m_table(viewBox(m_data->panelHeight))
{
    // As in the request panel, the three boxes take their height from m_data, which must therefore
    // be declared before them.
    setObjectName(QStringLiteral("bizTestResponse"));
    QTabWidget *tabs = panelTabs(*m_data);
    tabs->addTab(m_text, QStringLiteral("Text"));
    tabs->addTab(m_list, QStringLiteral("List"));
    tabs->addTab(m_table, QStringLiteral("Table"));
    tabs->setFixedHeight(static_cast<int>(m_data->panelHeight) + tabs->tabBar()->sizeHint().height());
    m_panel = new PanelBox(static_cast<int>(width), QStringLiteral("Response"), tabs, Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    setPanelWidth(static_cast<int>(width));
    connect(cubit, &BizTestCubit::stateChanged, this, &BizTestResponse::refresh);
    refresh(cubit->state());
}

void BizTestResponse::setPanelWidth(int width)
{
    setFixedWidth(std::max(width, 200));
    m_panel->setMaximumWidth(std::max(width, 200));
}

void BizTestResponse::refresh(const BizTestState &state)
{
    if (fetching(state)) {
        // Each box gets a spinner of its own, since a widget can have only one parent.
        for (SwappedBody *box : {m_text, m_list, m_table})
            box->showView(new ShowCircularProgressIndicator(kFetching));
        return;
    }
    // A new editor is bound on each refresh; the connections of the one it replaces end when that
    // editor is destroyed. The binding works both ways here too, so text typed into the response
    // changes the controller.
    QPlainTextEdit *text = boundEditor(m_data->responseTextController, "bizTestResponseText");
    // Room for ten lines of the editor's font: a line spacing of 16 gives 160 pixels.
    text->setMinimumHeight(10 * text->fontMetrics().lineSpacing());
    text->setFrameShape(QFrame::NoFrame);
    m_text->showView(text);
    if (m_data->dataElementList && !m_data->dataElementList->empty())
        m_list->showView(new TreeView(*m_data->dataElementList, InputType::text));
    else
        m_list->showView(note(kNoElements, "noListElements"));
    // Only a list with entries becomes a table. An answer that is a single object shows the note
    // here, whatever the other two tabs have.
    if (m_data->items && m_data->items->is_array() && !m_data->items->empty()) {
        // The table gets a copy, because the validation panel evaluates its rows against the same
        // items.
        std::vector<Value> rows(m_data->items->begin(), m_data->items->end());
        auto *table = new ZanDataTable(std::move(rows), gridOptions(*m_data, ZanDataTableType::popUp));
        table->setObjectName(QStringLiteral("bizTestResponseTable"));
        m_table->showView(table);
    } else {
        m_table->showView(note(kNoElements, "noTableElements"));
    }
}

// ---- validation ----

BizTestValidationScreen::BizTestValidationScreen(std::shared_ptr<BizTestCaseData> data, BizTestCubit *cubit, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_result(viewBox(350)), m_log(viewBox(350))
{
    // Both boxes have a fixed limit of 350 and do not follow the case's panel height.
    setObjectName(QStringLiteral("bizTestValidation"));
    QTabWidget *tabs = panelTabs(*m_data);
    tabs->addTab(m_result, QStringLiteral("Result"));
    tabs->addTab(m_log, QStringLiteral("Log"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // QWIDGETSIZE_MAX is Qt's largest widget size, so this panel has no width limit of its own and
    // needs no setPanelWidth.
    layout->addWidget(new PanelBox(QWIDGETSIZE_MAX, QStringLiteral("Validation"), tabs, Qt::AlignRight));
    connect(cubit, &BizTestCubit::stateChanged, this, &BizTestValidationScreen::refresh);
    refresh(cubit->state());
}

void BizTestValidationScreen::refresh(const BizTestState &state)
{
    if (fetching(state)) {
        m_result->showView(new ShowCircularProgressIndicator(kFetching));
        m_log->showView(new ShowCircularProgressIndicator(kFetching));
        return;
    }
    // The checks are evaluated again on each refresh, from the stored rows and the items of the
    // latest answer. The stored rows are only read and the result replaces the previous one, so
    // repeated refreshes do not pile up. Without stored rows, validationRows already in the case
    // are left alone and shown below.
    if (const Value *stored = storedRows(*m_data, BizTestCubit::kValidationTabKey)) {
        std::vector<Value> rows;
        for (const Value &storedRow : *stored)
            rows.push_back(BizTestAnswer::evaluatedRow(storedRow, m_data->items));
        m_data->validationRows = std::move(rows);
    }
    if (m_data->validationRows && !m_data->validationRows->empty()) {
        auto *table = new ZanDataTable(*m_data->validationRows, gridOptions(*m_data, ZanDataTableType::popUp));
        table->setObjectName(QStringLiteral("bizTestValidationRows"));
        m_result->showView(table);
    } else {
        m_result->showView(note(kNoElements, "noValidationElements"));
    }
    // The log is independent of the checks: it can have entries while the Result tab shows its
    // note, and the other way round.
    if (m_data->logElementList && !m_data->logElementList->empty())
        m_log->showView(new TreeView(*m_data->logElementList, InputType::text));
    else
        m_log->showView(note(QStringLiteral("No log data found!"), "noLogData"));
}
