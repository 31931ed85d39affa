/*
 * Builds the two widget views of one page of search results, an expandable card list and a tile
 * view, plus the drop-down that posts the selected rows. Both views take a raw pointer to a
 * selection owned elsewhere, which therefore has to outlive them. In the list, a row menu's choice
 * goes through chooseForRow, which changes the selection or calls the screen's hook and then has
 * the cards made again on the next event loop turn. A page without items stops either constructor
 * early, so the other methods test their widget pointers before use.
 */
#include "ui/search/result_list_views.h"

#include "core/form/form_header_bloc.h"
#include "core/foundation/capital_words.h"
#include "core/metadata/entity_definition.h"
#include "core/search/search_result.h"
#include "core/shell/navigation_helpers.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/card_column.h"
#include "ui/search/result_row_menu_button.h"
#include "ui/search/result_tile_canvas.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns a reference, not a copy: to the page's own rows, valid while the page lives, or to a
// static empty vector when the page or its items are missing. Callers can therefore index-check or
// loop without a null test.
const std::vector<Value> &rowsOfPage(const std::shared_ptr<SearchResult> &page)
{
    static const std::vector<Value> none;
    return page && page->items ? *page->items : none;
}

// The keyboard flag lets the text be selected without a mouse. Wrapping keeps a long value from
// widening the card beyond its column.
QLabel *selectableText(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QLabel *noItemsLabel()
{
    auto *label = new QLabel(QStringLiteral("No items found"));
    label->setObjectName(QStringLiteral("noItemsFound"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(200);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600;"));
    return label;
}

} // namespace

// Returns null when the entity has no post address or its target map is not an object or is empty,
// so callers add the result to a layout only after a test. The selection is kept as a pointer and
// read at the moment of choosing, not when the drop-down is built.
QWidget *makePostActionChooser(const std::shared_ptr<EntityDefinition> &definition,
                               const ResultViews::RowSelection *selection, ResultViewHooks hooks, QWidget *parent)
{
    if (!definition || !definition->postUrl)
        return nullptr;
    const Value targets = definition->getPostUrlMap();
    if (!targets.is_object() || targets.empty())
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("selectAction"));
    combo->addItem(QStringLiteral("Select Action"));
    for (const auto &[code, path] : targets.items())
        combo->addItem(QString::fromStdString(code), value::toQString(path));
    // The hooks are captured by value, so the drop-down keeps working after the caller's copy is
    // gone. Entry 0 is the "Select Action" caption, so with two targets only indexes 1 and 2 lead
    // further.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, selection, hooks](int index) {
        if (index <= 0)
            return;
        const QString code = combo->itemText(index);
        const QString path = combo->itemData(index).toString();
        // Back to the caption, so the box does not look as if a target were still chosen. This
        // does not run the handler again: activated is sent for user choices, not for
        // setCurrentIndex.
        combo->setCurrentIndex(0);
        if (!selection || selection->rows().empty()) {
            GlobalStates::showBottomSheet(combo, QStringLiteral("First select rows you want to transact. Click on row menu (...) "
                                                                "to select lines"));
            return;
        }
        if (hooks.post)
            hooks.post(path, code);
    });
    return combo;
}

// ---- List ----------------------------------------------------------------------------------

ResultListView::ResultListView(std::shared_ptr<SearchResult> page, ResultRowSettings settings, ResultViewHooks hooks,
                               ResultViews::RowSelection *selection, QWidget *parent)
    : QWidget(parent), m_page(std::move(page)), m_settings(std::move(settings)), m_hooks(std::move(hooks)),
      m_selection(selection)
{
    setObjectName(QStringLiteral("searchResultList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    // The settings and hooks parameters were moved into the members by the initializer list, so
    // from here on only the members may be read.
    if (QWidget *chooser = makePostActionChooser(m_settings.definition, m_selection, m_hooks, this))
        outer->addWidget(chooser);
    // Leaving here keeps m_scroll, m_column, m_panel and m_divider null. layoutForWidth,
    // refreshSelection, showPanelForm and builtCards rely on that to tell that there is no card
    // area.
    if (!m_page || !m_page->items) {
        outer->addWidget(noItemsLabel());
        outer->addStretch(1);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    outer->addLayout(row, 1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("resultCards"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The column asks for cards by row index, so the count given here must match the rows that
    // makeCard reads: 25 items mean indexes 0 to 24.
    m_column = new CardColumn(m_scroll, static_cast<int>(m_page->items->size()), [this](int index) { return makeCard(index); });
    m_column->setObjectName(QStringLiteral("resultCardsBody"));
    row->addWidget(m_scroll, 1);

    m_divider = new QToolButton;
    m_divider->setObjectName(QStringLiteral("resultListDivider"));
    m_divider->setAutoRaise(true);
    connect(m_divider, &QToolButton::clicked, this, &ResultListView::toggleColumn);
    auto *dividerColumn = new QVBoxLayout;
    dividerColumn->addSpacing(60);
    dividerColumn->addWidget(m_divider);
    dividerColumn->addStretch(1);
    row->addLayout(dividerColumn);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("resultFormPanel"));
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 16, 0);
    m_placeholder = new QLabel(QStringLiteral("No element selected"));
    m_placeholder->setObjectName(QStringLiteral("noElementSelected"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600;"));
    m_panelLayout->addWidget(m_placeholder);
    row->addWidget(m_panel, 1);

    // Sets the starting visibility, tooltip and icon of the divider; later width changes arrive
    // through resizeEvent.
    layoutForWidth();
}

int ResultListView::builtCards() const
{
    return m_column ? m_column->madeCards() : 0;
}

// Builds one closed card. The index must be a valid row of the page, as it is not checked here.
// The selection is read once, for both the menu entries and the fill colour, so a later change
// shows only when the card is made again.
QWidget *ResultListView::makeCard(int index)
{
    // The card reads its own copy: nothing drawn here can change the page's row.
    const Value row = rowsOfPage(m_page)[static_cast<size_t>(index)];
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("resultCard"));
    card->setProperty("rowIndex", index);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    const bool selected = m_selection && m_selection->contains(index);
    // The choice travels as a plain int because the class header does not include the menu
    // button's type; chooseForRow casts it back.
    header->addWidget(ResultRowMenuButton::make(m_settings.definition.get(), m_settings.menuPath.get(), selected,
                                                [this, index](ResultRowMenuButton::Choice choice, FormAction action) {
                                                    chooseForRow(index, static_cast<int>(choice), action);
                                                },
                                                card));
    auto *title = new QLabel(ResultViews::listCardTitle(row));
    title->setObjectName(QStringLiteral("resultCardTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px;"));
    header->addWidget(title, 1);
    auto *expand = new QToolButton;
    expand->setObjectName(QStringLiteral("resultCardExpand"));
    expand->setAutoRaise(true);
    expand->setCheckable(true);
    expand->setIcon(MaterialIcon::icon(QStringLiteral("expand_more"), 20, QColor(0x55, 0x55, 0x55)));
    header->addWidget(expand);
    layout->addLayout(header);
    // The row is captured by value, so the body can be filled long after makeCard has returned.
    // With the card as context object, the connection ends when the card is destroyed.
    connect(expand, &QToolButton::toggled, card, [card, layout, row, expand](bool open) {
        auto *body = card->findChild<QWidget *>(QStringLiteral("resultCardBody"));
        // The body is found by its object name, so it is built on the first opening only; later
        // toggles just show or hide it. Renaming it in one place would add a second body at each
        // opening.
        if (!body && open) {
            body = new QWidget;
            body->setObjectName(QStringLiteral("resultCardBody"));
            auto *fields = new QVBoxLayout(body);
            fields->setContentsMargins(8, 4, 8, 8);
            fields->setSpacing(4);
            for (const auto &[name, text] : ResultViews::fieldTexts(row)) {
                auto *box = new QFrame;
                box->setObjectName(QStringLiteral("resultFieldBox"));
                box->setStyleSheet(QStringLiteral("#resultFieldBox { border: 1px solid #E0E0E0; border-radius: 4px; background: white; }"));
                auto *boxLayout = new QVBoxLayout(box);
                boxLayout->setContentsMargins(6, 3, 6, 3);
                boxLayout->setSpacing(1);
                boxLayout->addWidget(selectableText(name, QStringLiteral("color: #607D8B; font-size: 11px; border: none;")));
                boxLayout->addWidget(selectableText(text, QStringLiteral("color: #212121; font-size: 13px; border: none;")));
                fields->addWidget(box);
            }
            layout->addWidget(body);
        }
        if (body)
            body->setVisible(open);
        expand->setIcon(MaterialIcon::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
                                                   QColor(0x55, 0x55, 0x55)));
    });
    // The #resultCard selector keeps the fill and border on the card itself; without it the labels
    // and buttons inside would inherit them.
    card->setStyleSheet(QStringLiteral("#resultCard { background: %1; border: 1px solid #CFD8DC; border-radius: 6px; }")
                            .arg(selected ? ResultTileCanvas::selectedFill.name() : QStringLiteral("white")));
    return card;
}

void ResultListView::refreshSelection()
{
    // The menus show "Select" or "UnSelect" by the selection: cards are made again.
    if (m_column)
        m_column->remakeCards();
}

// Handles a menu choice for one row. An index outside the page is ignored, which also covers a
// missing page, since rowsOfPage then gives no rows. The four selection choices end in the shared
// refresh at the bottom, while an action schedules its own refresh and returns.
void ResultListView::chooseForRow(int index, int choiceValue, FormAction action)
{
    const auto choice = static_cast<ResultRowMenuButton::Choice>(choiceValue);
    const auto &rows = rowsOfPage(m_page);
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return;
    switch (choice) {
    case ResultRowMenuButton::Choice::selectRow:
        if (m_selection)
            m_selection->select(index);
        break;
    case ResultRowMenuButton::Choice::unSelectRow:
        if (m_selection)
            m_selection->unselect(index);
        break;
    case ResultRowMenuButton::Choice::selectAll:
        if (m_selection)
            m_selection->selectAll(static_cast<int>(rows.size()));
        break;
    case ResultRowMenuButton::Choice::unSelectAll:
        if (m_selection)
            m_selection->clear();
        break;
    case ResultRowMenuButton::Choice::action: {
        // Acting on a row makes it the only selected one: with rows 1 and 4 selected, an action on
        // row 2 leaves just row 2.
        if (m_selection) {
            m_selection->clear();
            m_selection->select(index);
        }
        const Value row = rows[static_cast<size_t>(index)];
        // Deferred: the menu that asked is rebuilt below.
        QTimer::singleShot(0, this, [this] { refreshSelection(); });
        // The last argument is navigate: at a width of 1200 it is false and the form can stay
        // beside the rows, at 700 it is true. The refresh is already queued, and no member is
        // touched after the hook returns.
        if (m_hooks.rowAction)
            m_hooks.rowAction(action, row, index, !m_wide);
        return;
    }
    }
    // With this as context, the queued refresh is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { refreshSelection(); });
}

// Takes ownership of the form, which must not be null, and replaces the one shown before. Without
// a panel, on a page that has no items, the form is deleted at once, so the caller must not use it
// afterwards.
void ResultListView::showPanelForm(QWidget *form, std::shared_ptr<FormHeaderBloc> bloc)
{
    m_panelBloc = std::move(bloc);
    if (!m_panelLayout) {
        delete form;
        return;
    }
    if (m_panelForm) {
        // Deletion waits for the event loop, because the old form may still be handling an event.
        // Hiding it first keeps both forms from showing together until then.
        m_panelForm->hide();
        m_panelForm->deleteLater();
    }
    m_placeholder->hide();
    m_panelForm = form;
    m_panelLayout->addWidget(form);
    // A form that came out of takePanelForm was hidden explicitly and would stay hidden in the
    // layout without this call.
    form->show();
}

// Hands form and controller over together. Clearing both members means that toggleColumn no longer
// reaches a form the view has given away.
std::pair<QWidget *, std::shared_ptr<FormHeaderBloc>> ResultListView::takePanelForm()
{
    QWidget *form = m_panelForm;
    if (!form)
        return {nullptr, nullptr};
    m_panelForm = nullptr;
    form->hide();
    // Without a parent the form is no longer deleted with the panel; the caller now owns it and
    // must place or delete it.
    form->setParent(nullptr);
    if (m_placeholder)
        m_placeholder->show();
    return {form, std::exchange(m_panelBloc, nullptr)};
}

// The new layout is applied before the controller gets its event. Nothing is sent when the panel
// is empty or its form came without a controller.
void ResultListView::toggleColumn()
{
    m_columnVisible = !m_columnVisible;
    layoutForWidth();
    if (m_panelForm && m_panelBloc)
        m_panelBloc->add(GetFormHeaderEvent{});
}

// Switches between the wide and narrow layout; exactly 900 is still narrow, 901 is wide. Without a
// card area it returns first, so m_wide stays false.
void ResultListView::layoutForWidth()
{
    if (!m_scroll)
        return;
    m_wide = width() > 900;
    m_divider->setVisible(m_wide);
    m_panel->setVisible(m_wide);
    // The narrow layout shows the cards even if the user hid the column, but keeps the flag:
    // hidden at 1000, shown at 800, hidden again on return to 1000.
    m_scroll->setVisible(!m_wide || m_columnVisible);
    if (m_wide)
        m_scroll->setFixedWidth(400);
    else {
        // setFixedWidth set both minimum and maximum to 400, so both have to be released for the
        // cards to fill the narrow view.
        m_scroll->setMinimumWidth(0);
        m_scroll->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_divider->setToolTip(m_columnVisible ? QStringLiteral("Hide search result") : QStringLiteral("Show search results."));
    m_divider->setIcon(MaterialIcon::icon(m_columnVisible ? QStringLiteral("arrow_left") : QStringLiteral("arrow_right"),
                                                  28, Qt::white));
}

void ResultListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutForWidth();
}

// ---- Tiles ---------------------------------------------------------------------------------

ResultTileView::ResultTileView(std::shared_ptr<SearchResult> page, ResultRowSettings settings, ResultViewHooks hooks,
                               ResultViews::RowSelection *selection, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchResultTile"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    // The hooks are not kept by this view: they are moved into the drop-down, the only user of
    // them here.
    if (QWidget *chooser = makePostActionChooser(settings.definition, selection, std::move(hooks), this))
        outer->addWidget(chooser);
    if (!page || !page->items) {
        outer->addWidget(noItemsLabel());
        outer->addStretch(1);
        return;
    }
    // The canvas gets the regrouped rows, so a tile's position need not match a row index of the
    // page. The page itself is not kept.
    m_canvas = new ResultTileCanvas(ResultViews::regroupTiles(*page->items), selection, this);
    outer->addWidget(m_canvas, 1);
}

void ResultTileView::setBackdrop(QColor color)
{
    if (m_canvas)
        m_canvas->setBackdrop(color);
}

int ResultTileView::laidOutTiles() const
{
    return m_canvas ? m_canvas->laidOutTiles() : 0;
}

int ResultTileView::columnCount() const
{
    return m_canvas ? m_canvas->columnCount() : 0;
}

// The static empty vector gives the returned reference something lasting to point to when there is
// no canvas.
const std::vector<Value> &ResultTileView::tiles() const
{
    static const std::vector<Value> none;
    return m_canvas ? m_canvas->tiles() : none;
}
