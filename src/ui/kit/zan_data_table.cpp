/*
 * Shows rows as a grid with a filter box above each data column and a frozen first column for row
 * actions. Two table views share one DataGridModel: the constructors build the views, hand over
 * the rows and call rebuild(), which picks the grid, the empty page or the error page. The header
 * asks for filtering by signal, runFilter() passes its texts to the model, and ensureActionViews()
 * makes the action widgets of rows in view. A menu choice travels through chooseRowAction() to the
 * installed row action handler. A row's shown position and its given index may differ once a
 * filter is on.
 */
#include "ui/kit/zan_data_table.h"

#include "core/document/form_header.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/task.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/menu_entries.h"
#include "ui/kit/status_views.h"

#include <QEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcGrid, "pontum.kit.grid")

namespace {

// The measures of the grid are multiples of this unit: a font size of 14 gives rows 42 high, a
// frozen column 84 wide and a header 70 high.
int tableFontUnit()
{
    return qRound(DeviceDetails::defaultFontSize());
}
int rowHeight()
{
    return 3 * tableFontUnit();
}
int frozenWidth()
{
    return 6 * tableFontUnit();
}

ServiceSlot<RowActions::Handler> g_rowActionHandler("row action handler");

const RowActions::Handler &handlerSlot()
{
    return g_rowActionHandler.get();
}

ServiceSlot<GridCellEditors::Maker> g_cellEditorMaker("editors of grid cells");

const GridCellEditors::Maker &cellEditorSlot()
{
    return g_cellEditorMaker.get();
}

} // namespace

namespace GridCellEditors {
// A table asks for its editors once, in its constructor, so a maker set later does not reach form
// tables that already exist.
Maker setMaker(Maker maker)
{
    return g_cellEditorMaker.set(std::move(maker));
}
bool isInstalled()
{
    return static_cast<bool>(cellEditorSlot());
}
} // namespace GridCellEditors

namespace RowActions {

Handler setHandler(Handler handler)
{
    return g_rowActionHandler.set(std::move(handler));
}

// Without a handler the request is logged and dropped, and the caller's await simply completes.
QCoro::Task<> run(RowActionRequest request)
{
    if (!handlerSlot()) {
        qCInfo(lcGrid) << "no row action handler for" << toValue(request.action) << "at" << request.position;
        co_return;
    }
    co_await handlerSlot()(std::move(request));
}

} // namespace RowActions

GridHeader::GridHeader(bool withFilters, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_withFilters(withFilters)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Three units for the label and two for the filter strip; paintSection() and placeFilters()
    // split the header by the same numbers, so change them together.
    size.setHeight(5 * tableFontUnit());
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int labelHeight = 3 * tableFontUnit();
    const QRect label(rect.left(), rect.top(), rect.width(), labelHeight);
    const QRect filter(rect.left(), rect.top() + labelHeight, rect.width(), rect.height() - labelHeight);
    painter->save();
    painter->fillRect(label, QColor(0xE0, 0xE0, 0xE0));
    painter->fillRect(filter, QColor(0xEE, 0xEE, 0xEE));
    painter->setPen(QColor(0, 0, 0, 31));
    // drawRect() paints one pixel past the width and height it is given, so the frame is pulled in
    // to stay inside the section.
    painter->drawRect(filter.adjusted(0, 0, -1, -1));
    painter->drawLine(label.topRight(), label.bottomRight());
    QFont font = painter->font();
    font.setItalic(true);
    font.setPixelSize(qRound(DeviceDetails::smallTextItalic().size));
    painter->setFont(font);
    painter->setPen(QColor(0, 0, 0, 222));
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    painter->drawText(label.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, label.width() - 10));
    painter->restore();
}

void GridHeader::rebuildFilters(const QList<GridColumn> &columns)
{
    for (const auto &[section, box] : m_boxes)
        delete box;
    m_boxes.clear();
    if (!m_withFilters)
        return;
    for (int i = 0; i < columns.size(); ++i) {
        auto *box = new QLineEdit(viewport());
        box->setObjectName(QStringLiteral("gridFilter_") + columns.at(i).key);
        // The key ties the box to its column; filters() and filterBox() read it back from here.
        box->setProperty("gridColumn", columns.at(i).key);
        box->setFrame(false);
        box->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; %1 }")
                               .arg(DeviceDetails::smallTextItalic().styleSheet()));
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, &GridHeader::filterRequested);
        box->show();
        // Section 0 is the action column, so column i of the list stands in section i + 1.
        m_boxes.append({i + 1, box});
    }
    placeFilters();
}

QLineEdit *GridHeader::filterBox(const QString &key) const
{
    for (const auto &[section, box] : m_boxes)
        if (box->property("gridColumn").toString() == key)
            return box;
    return nullptr;
}

GridFilters GridHeader::filters() const
{
    GridFilters filters;
    for (const auto &[section, box] : m_boxes)
        filters.append({box->property("gridColumn").toString(), box->text()});
    return filters;
}

void GridHeader::clearFilters()
{
    for (const auto &[section, box] : m_boxes)
        if (!box->text().isEmpty())
            box->clear();
}

void GridHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    placeFilters();
}

void GridHeader::placeFilters()
{
    const int labelHeight = 3 * tableFontUnit();
    const int filterHeight = 2 * tableFontUnit();
    for (const auto &[section, box] : m_boxes) {
        // Boxes can outlast their columns, as rebuild() leaves them in place when it shows the
        // empty or error page. Such a box is hidden rather than placed.
        if (section >= count() || isSectionHidden(section)) {
            box->hide();
            continue;
        }
        // With a unit of 14, a section at 84 that is 100 wide gets a box at x 86, y 43, 96 wide
        // and 26 high.
        box->setGeometry(sectionViewportPosition(section) + 2, labelHeight + 1, sectionSize(section) - 4,
                         filterHeight - 2);
        box->show();
    }
}

bool GridHeader::eventFilter(QObject *watched, QEvent *event)
{
    // Filtering runs when a filter box gains focus, as the user moves from one box to the next.
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched))
        Q_EMIT filterRequested();
    return QHeaderView::eventFilter(watched, event);
}

ZanDataTable::ZanDataTable(std::vector<Value> rows, ZanDataTableOptions options, QWidget *parent)
    : ZanDataTable(std::move(options), parent)
{
    m_model->setRows(std::move(rows), m_options.formHeader);
    rebuild();
}

ZanDataTable::ZanDataTable(std::shared_ptr<const std::vector<Value>> rows, ZanDataTableOptions options, QWidget *parent)
    : ZanDataTable(std::move(options), parent)
{
    m_model->setSharedRows(std::move(rows), m_options.formHeader);
    rebuild();
}

ZanDataTable::ZanDataTable(ZanDataTableOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_model(new DataGridModel(m_options.type, this))
{
    setObjectName(QStringLiteral("zanDataTable"));
    // The form header's definition wins over the table's own, and the instance's type is the last
    // resort; with none of them m_entityType keeps its initial value.
    if (m_options.formHeader && m_options.formHeader->entityDefinition)
        m_entityType = m_options.formHeader->entityDefinition->entityType;
    else if (m_options.entityDefinition)
        m_entityType = m_options.entityDefinition->entityType;
    else if (m_options.instance)
        m_entityType = m_options.instance->type;

    const QString viewStyle =
        QStringLiteral("QTableView { background: white; gridline-color: rgba(0,0,0,31); border: none; %1 }"
                       " QTableView::item { padding-left: 4px; }"
                       " QTableView::item:selected { background: rgba(0,0,0,20); color: black; }")
            .arg(DeviceDetails::smallText().styleSheet());

    m_body = new QTableView;
    m_body->setObjectName(QStringLiteral("gridBody"));
    m_bodyHeader = new GridHeader(true, m_body);
    m_body->setHorizontalHeader(m_bodyHeader);
    m_body->setModel(m_model);
    m_body->setStyleSheet(viewStyle);
    m_body->verticalHeader()->hide();
    m_body->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_body->verticalHeader()->setDefaultSectionSize(rowHeight());
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_body->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_body->setWordWrap(false);
    m_body->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can be edited only in a table of the form type.
    m_body->setEditTriggers(m_options.type == ZanDataTableType::form
                                ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
    if (m_options.type == ZanDataTableType::form && cellEditorSlot()) {
        if (QAbstractItemDelegate *delegate = cellEditorSlot()(m_options, m_body))
            m_body->setItemDelegate(delegate);
    }

    // The frozen column is a second view over the same model, laid over the body's first column
    // and scrolled by the body's vertical scroll bar.
    m_frozen = new QTableView(m_body);
    m_frozen->setObjectName(QStringLiteral("gridFrozen"));
    m_frozenHeader = new GridHeader(false, m_frozen);
    m_frozen->setHorizontalHeader(m_frozenHeader);
    m_frozen->setModel(m_model);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setStyleSheet(viewStyle + QStringLiteral(" QTableView { border-right: 1px solid rgba(0,0,0,40); }"));
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setDefaultSectionSize(rowHeight());
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views scroll by pixel and have the same row height, so one scroll value means the same
    // place in each. Changing either in one view alone would shift the menus against their rows.
    m_frozen->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_frozen->setSelectionMode(QAbstractItemView::NoSelection);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both are children of the body; this keeps the frozen view drawn above the viewport.
    m_body->viewport()->stackUnder(m_frozen);
    // The body's viewport settles its size after this widget's own resize: follow it.
    m_body->viewport()->installEventFilter(this);

    // Each bar sets the other. The loop ends by itself because setValue() sends no signal when the
    // value is unchanged.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_body->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, &ZanDataTable::ensureActionViews);
    connect(m_body->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFrozen(); });
    connect(m_bodyHeader, &GridHeader::filterRequested, this, [this] { task::detach(runFilter()); });

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("gridEmpty"));
    m_error = new PlainStatus::ShowErrorStatus;
    m_error->setObjectName(QStringLiteral("gridError"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 32);
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_body);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_error);
    outer->addLayout(m_stack);
}

void ZanDataTable::setRows(std::vector<Value> rows)
{
    m_model->setRows(std::move(rows), m_options.formHeader);
    rebuild();
}

// Counts the shown rows, with a floor of 200: at 42 a row, 3 rows need 126 and get 200, 10 rows
// get 420.
int ZanDataTable::bodyHeight() const
{
    return std::max(rowHeight() * m_model->rowCount(), 200);
}

QLineEdit *ZanDataTable::filterBox(const QString &key) const
{
    return m_bodyHeader->filterBox(key);
}

void ZanDataTable::rebuild()
{
    if (m_model->givenRows().empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    if (m_model->hasInvalidRow()) {
        m_stack->setCurrentWidget(m_error);
        return;
    }
    m_stack->setCurrentWidget(m_body);
    m_bodyHeader->rebuildFilters(m_model->columns());
    // Equal widths let the frozen view cover the body's own first column exactly.
    m_body->setColumnWidth(0, frozenWidth());
    m_frozen->setColumnWidth(0, frozenWidth());
    for (int c = 0; c < m_model->columns().size(); ++c) {
        m_body->setColumnWidth(c + 1, m_model->columns().at(c).width);
        // The frozen view has the whole model, so all but its first column are hidden.
        m_frozen->setColumnHidden(c + 1, true);
    }
    const auto &metrics = DeviceDetails::metrics();
    const double deviceHeight = metrics.deviceHeight > 0 ? metrics.deviceHeight : 800;
    const int headerHeight = m_bodyHeader->sizeHint().height();
    const int h = bodyHeight();
    // A table that fits the screen with more than 300 to spare is fixed at its full height; a
    // longer one may shrink and scroll inside. On a height of 800 with rows of 42, 11 rows (462 +
    // 300 = 762) are fixed, 12 rows (504 + 300 = 804) are not.
    if (deviceHeight > h + 300)
        m_body->setFixedHeight(headerHeight + h + m_body->horizontalScrollBar()->sizeHint().height() + 2);
    else
        m_body->setMaximumHeight(QWIDGETSIZE_MAX), m_body->setMinimumHeight(0);
    placeFrozen();
    // Put off to the event loop, so the viewport can take its new size first; a table destroyed
    // before then gets no call.
    QTimer::singleShot(0, this, &ZanDataTable::ensureActionViews);
}

void ZanDataTable::placeFrozen()
{
    const int frame = m_body->frameWidth();
    // Ends where the body's viewport ends, so the horizontal scroll bar stays uncovered.
    m_frozen->setGeometry(frame, frame, frozenWidth(), m_body->viewport()->height() + m_bodyHeader->height());
    // Both headers need one height, or the frozen rows would start higher or lower than the
    // body's.
    m_frozenHeader->setFixedHeight(m_bodyHeader->height());
}

bool ZanDataTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body->viewport() && event->type() == QEvent::Resize) {
        placeFrozen();
        QTimer::singleShot(0, this, &ZanDataTable::ensureActionViews);
    }
    return QWidget::eventFilter(watched, event);
}

void ZanDataTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFrozen();
    ensureActionViews();
}

// Makes the widget of a row on first demand and finds it again through the frozen view, which owns
// it once set. The result is null only for a row out of range.
QWidget *ZanDataTable::actionViewAt(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_model->rowCount())
        return nullptr;
    const QModelIndex index = m_model->index(shownRow, 0);
    if (QWidget *made = m_frozen->indexWidget(index))
        return made;
    const int given = m_model->givenIndex(shownRow);
    QWidget *view = nullptr;
    // The table's own maker goes first: if it is set but gives null, the row gets an empty widget,
    // not the menu. The menu needs both completion actions.
    if (m_options.actionWidgets)
        view = m_options.actionWidgets(given);
    else if (m_options.cloudCompleteButtonAction && m_options.completeButtonAction)
        view = makeRowMenu(given);
    // The empty widget also marks the row as done, so the maker is not asked again on every
    // scroll.
    if (!view)
        view = new QWidget;
    view->setProperty("givenIndex", given);
    m_frozen->setIndexWidget(index, view);
    return view;
}

void ZanDataTable::ensureActionViews()
{
    if (m_model->rowCount() == 0 || m_stack->currentWidget() != m_body)
        return;
    int first = m_body->rowAt(0);
    int last = m_body->rowAt(m_body->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    // rowAt() gives -1 below the last row, so the end is estimated and capped: 3 rows in a
    // viewport of 400 give min(2, 0 + 400 / 42 + 1) = 2.
    if (last < 0)
        last = std::min(m_model->rowCount() - 1, first + m_body->viewport()->height() / rowHeight() + 1);
    for (int r = first; r <= last; ++r)
        (void)actionViewAt(r); // made now, so the rows in view have their menus
}

QWidget *ZanDataTable::makeRowMenu(int givenIndex)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("rowActionMenu"));
    button->setAutoRaise(true);
    button->setIcon(MaterialIcon::icon(QStringLiteral("more_horiz"), tableFontUnit() + 6, QColor(0x75, 0x75, 0x75)));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("rowActionEntries"));
    for (const PopUpMenuItemData &entry :
         rowActionMenuEntries(m_options.entityDefinition.get(), m_options.menuPath.get()))
        entry.addTo(menu);
    button->setMenu(menu);
    // The menu keeps the given index because a filter can change the row's shown position after
    // the menu is made. At the choice it is looked up again: given row 7 now shown third goes on
    // as shown row 2, and for a row filtered out nothing happens.
    connect(menu, &QMenu::triggered, this, [this, givenIndex](QAction *chosen) {
        const auto action = static_cast<FormAction>(chosen->data().toInt());
        const auto &shown = m_model->shownRows();
        const auto it = std::find(shown.begin(), shown.end(), givenIndex);
        if (it != shown.end())
            task::detach(chooseRowAction(static_cast<int>(it - shown.begin()), action));
    });
    return button;
}

QCoro::Task<> ZanDataTable::chooseRowAction(int shownRow, FormAction action)
{
    if (shownRow < 0 || shownRow >= m_model->rowCount())
        co_return;
    // The request carries the given index as its position, so it fits givenRows() whatever filter
    // is on.
    const int given = m_model->givenIndex(shownRow);
    RowActionRequest request;
    request.action = action;
    request.row = m_model->givenRows().at(static_cast<size_t>(given));
    request.position = given;
    request.instance = m_options.instance;
    request.cloudCompleteButtonAction = m_options.cloudCompleteButtonAction;
    request.completeButtonAction = m_options.completeButtonAction;
    request.context = this;
    request.entityDefinition = m_options.entityDefinition;
    request.menuPath = m_options.menuPath;
    request.rowDeleted = m_options.rowDeleted;
    co_await RowActions::run(std::move(request));
}

QCoro::Task<> ZanDataTable::runFilter()
{
    // Gaining focus and pressing Return both ask for a filter, and can do so while the message
    // below is open; such a request is dropped until the running one is done.
    if (m_filtering)
        co_return;
    m_filtering = true;
    // The table can be destroyed while the message is open; self tells so before a member is
    // touched again.
    QPointer<ZanDataTable> self(this);
    if (!m_model->applyFilter(m_bodyHeader->filters())) {
        m_bodyHeader->clearFilters();
        co_await DialogServices::dialogs().showDialogMessage(
            this, QStringLiteral("No records found for the entered criteria. Change/Remove filter and try again"),
            QStringLiteral("No records found"));
        if (!self)
            co_return;
    } else if (m_options.clearFilter) {
        // Emptying a box sends no filterRequested, so the rows just filtered stay as they are.
        m_bodyHeader->clearFilters();
    }
    m_filtering = false;
    placeFrozen();
    // Rows now in view may have no action widget yet. rebuild() is not run here, so the grid keeps
    // the height it had before the filter.
    QTimer::singleShot(0, this, &ZanDataTable::ensureActionViews);
}
