#include "ui/search/result_list_views.h"

#include "core/form/form_header_bloc.h"
#include "core/foundation/capital_words.h"
#include "core/metadata/entity_definition.h"
#include "core/search/search_result.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/navigation_helpers.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/search/result_row_menu_button.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A tile's rounded box in its row's colour, painted here: a style sheet per tile (or one on the
// area around the tiles, which reaches every label inside) put each label through the style-sheet
// machinery, the bulk of the time a page of tiles took to show.
class TileBox : public QWidget {
public:
    explicit TileBox(QColor fill) : m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0xB0, 0xBE, 0xC5));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    QColor m_fill;
};

// A plain, word-wrapped text of a tile in the font and colour given; field texts can be selected
// and copied.
QLabel *tileText(const QString &text, const QFont &font, const QPalette &palette, bool selectable)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setPalette(palette);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QPalette textPalette(const QPalette &base, QColor color)
{
    QPalette palette = base;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    return palette;
}

constexpr int kBatch = 30;
const QColor kSelectedGreen = QColor::fromRgba(0xFFBFE6C0);

const std::vector<Value> &rowsOfPage(const std::shared_ptr<SearchResult> &page)
{
    static const std::vector<Value> none;
    return page && page->items ? *page->items : none;
}

QLabel *selectableText(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// Lazily grows a scrolled list when its end comes into sight.
void growOnScroll(QScrollArea *scroll, QWidget *owner, std::function<void()> grow)
{
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, owner, [scroll, grow](int v) {
        if (v >= scroll->verticalScrollBar()->maximum() - 300)
            grow();
    });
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
    QObject::connect(combo, &QComboBox::activated, combo, [combo, selection, hooks](int index) {
        if (index <= 0)
            return;
        const QString code = combo->itemText(index);
        const QString path = combo->itemData(index).toString();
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
    if (QWidget *chooser = makePostActionChooser(m_settings.definition, m_selection, m_hooks, this))
        outer->addWidget(chooser);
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
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("resultCardsBody"));
    m_cards->setStyleSheet(QStringLiteral("#resultCardsBody { background: transparent; }"));
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(6);
    m_cardsLayout->addStretch(1);
    m_scroll->setWidget(m_cards);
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

    growOnScroll(m_scroll, this, [this] { buildUpTo(m_built + kBatch); });
    buildUpTo(kBatch);
    layoutForWidth();
}

QStringList ResultListView::cardTitles() const
{
    QStringList titles;
    for (QWidget *card : m_cardWidgets) {
        if (auto *title = card->findChild<QLabel *>(QStringLiteral("resultCardTitle")))
            titles << title->text();
    }
    return titles;
}

void ResultListView::buildUpTo(int count)
{
    const auto &rows = rowsOfPage(m_page);
    const int target = std::min<int>(count, static_cast<int>(rows.size()));
    while (m_built < target) {
        QWidget *card = makeCard(m_built);
        m_cardWidgets.append(card);
        m_cardsLayout->insertWidget(m_cardsLayout->count() - 1, card);
        ++m_built;
    }
}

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
    connect(expand, &QToolButton::toggled, card, [card, layout, row, expand](bool open) {
        auto *body = card->findChild<QWidget *>(QStringLiteral("resultCardBody"));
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
    card->setStyleSheet(QStringLiteral("#resultCard { background: %1; border: 1px solid #CFD8DC; border-radius: 6px; }")
                            .arg(selected ? kSelectedGreen.name() : QStringLiteral("white")));
    return card;
}

void ResultListView::refreshSelection()
{
    // The menus show "Select" or "UnSelect" by the selection: cards are made again in place.
    for (int i = 0; i < m_cardWidgets.size(); ++i) {
        QWidget *old = m_cardWidgets[i];
        QWidget *fresh = makeCard(i);
        const int at = m_cardsLayout->indexOf(old);
        m_cardsLayout->insertWidget(at, fresh);
        old->hide();
        old->deleteLater();
        m_cardWidgets[i] = fresh;
    }
}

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
        if (m_selection) {
            m_selection->clear();
            m_selection->select(index);
        }
        const Value row = rows[static_cast<size_t>(index)];
        // Deferred: the menu that asked is rebuilt below.
        QTimer::singleShot(0, this, [this] { refreshSelection(); });
        if (m_hooks.rowAction)
            m_hooks.rowAction(action, row, index, !m_wide);
        return;
    }
    }
    QTimer::singleShot(0, this, [this] { refreshSelection(); });
}

void ResultListView::showPanelForm(QWidget *form, std::shared_ptr<FormHeaderBloc> bloc)
{
    m_panelBloc = std::move(bloc);
    if (!m_panelLayout) {
        delete form;
        return;
    }
    if (m_panelForm) {
        m_panelForm->hide();
        m_panelForm->deleteLater();
    }
    m_placeholder->hide();
    m_panelForm = form;
    m_panelLayout->addWidget(form);
    form->show();
}

void ResultListView::toggleColumn()
{
    m_columnVisible = !m_columnVisible;
    layoutForWidth();
    if (m_panelForm && m_panelBloc)
        m_panelBloc->add(GetFormHeaderEvent{});
}

void ResultListView::layoutForWidth()
{
    if (!m_scroll)
        return;
    m_wide = width() > 900;
    m_divider->setVisible(m_wide);
    m_panel->setVisible(m_wide);
    m_scroll->setVisible(!m_wide || m_columnVisible);
    if (m_wide)
        m_scroll->setFixedWidth(400);
    else {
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
    : QWidget(parent), m_page(std::move(page)), m_settings(std::move(settings)), m_selection(selection)
{
    setObjectName(QStringLiteral("searchResultTile"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    if (QWidget *chooser = makePostActionChooser(m_settings.definition, m_selection, hooks, this))
        outer->addWidget(chooser);
    if (!m_page || !m_page->items) {
        outer->addWidget(noItemsLabel());
        outer->addStretch(1);
        return;
    }
    m_tiles = ResultViews::regroupTiles(*m_page->items);
    for (const Value &tile : m_tiles)
        m_maxFields = std::max<int>(m_maxFields, tile.is_object() ? static_cast<int>(tile.size()) - 1 : 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("resultTiles"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Transparent without a style sheet: one on the area would reach every tile inside it.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    const auto sized = [this](int pixels, QFont::Weight weight) {
        QFont f = font();
        f.setPixelSize(pixels);
        f.setWeight(weight);
        return f;
    };
    m_looks = {.title = sized(14, QFont::DemiBold),
               .name = sized(12, QFont::Normal),
               .value = sized(13, QFont::Normal),
               .titleText = textPalette(palette(), QColor(0x26, 0x32, 0x38)),
               .nameText = textPalette(palette(), QColor(0x45, 0x5A, 0x64)),
               .valueText = textPalette(palette(), QColor(0x21, 0x21, 0x21))};
    outer->addWidget(m_scroll, 1);
    growOnScroll(m_scroll, this, [this] { buildUpTo(m_built + kBatch); });
    rebuild();
}

void ResultTileView::rebuild()
{
    if (!m_scroll)
        return;
    const int w = width() > 0 ? width() : 400;
    const int columns = w >= 440 ? std::max(1, w / 400) : 1;
    if (columns == m_columns && m_grid)
        return;
    m_columns = columns;
    m_built = 0;
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("resultTilesBody"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(8);
    m_gridLayout->setAlignment(Qt::AlignTop);
    for (int c = 0; c < m_columns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    m_scroll->setWidget(m_grid);
    m_grid->setAutoFillBackground(false); // the area fills what it is given
    buildUpTo(kBatch);
}

void ResultTileView::buildUpTo(int count)
{
    if (!m_gridLayout)
        return;
    const int target = std::min<int>(count, static_cast<int>(m_tiles.size()));
    while (m_built < target) {
        m_gridLayout->addWidget(makeTile(m_built), m_built / m_columns, m_built % m_columns);
        ++m_built;
    }
}

QWidget *ResultTileView::makeTile(int index)
{
    const ResultViews::TileContent content = ResultViews::tileContent(m_tiles[static_cast<size_t>(index)]);
    const bool selected = m_selection && m_selection->contains(index);
    // The row's colour as a pale tint, so dark text stays readable on every tile.
    const QColor tint = shell::getTextColor(index + 100);
    const QColor background = selected ? kSelectedGreen : QColor::fromHslF(std::max(0.0f, tint.hslHueF()), 0.45f, 0.92f);
    auto *tile = new TileBox(background);
    tile->setObjectName(QStringLiteral("resultTile"));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(10, 6, 10, 8);
    layout->setSpacing(3);
    auto *title = tileText(content.title, m_looks.title, m_looks.titleText, false);
    title->setObjectName(QStringLiteral("resultTileTitle"));
    layout->addWidget(title);
    const int nameWidth = std::min(160, std::max(90, width() / std::max(1, m_columns) / 3));
    const QFontMetrics metrics(m_looks.name);
    for (const auto &[name, text] : content.fields) {
        auto *line = new QHBoxLayout;
        // A field name stays on one line, shortened when it does not fit (the whole name is its
        // tooltip): only values wrap, which spares a text layout per name.
        auto *nameLabel = tileText(metrics.elidedText(name, Qt::ElideRight, nameWidth), m_looks.name, m_looks.nameText, true);
        nameLabel->setWordWrap(false);
        nameLabel->setToolTip(name);
        nameLabel->setFixedWidth(nameWidth);
        line->addWidget(nameLabel);
        line->addWidget(tileText(text, m_looks.value, m_looks.valueText, true), 1);
        layout->addLayout(line);
    }
    layout->addStretch(1);
    return tile;
}

void ResultTileView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}
