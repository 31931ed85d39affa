/*
 * Runs the quick search page: a field in the title bar drives a QuickSearchCubit, and the page
 * body follows the cubit's state. Typed text passes through startSearch to the cubit, and the
 * answer comes back by the stateChanged signal to showState, which builds a new view and swaps it
 * in. Results appear as list-form PrimaryNavigationElement cards, so opening a menu is left to
 * them. The page can be opened by name once install has registered it.
 */
#include "ui/dashboard/quick_search_screen.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/foundation/task.h"
#include "core/metadata/menu_path.h"
#include "core/shell/device_details.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/search_navigation.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"
#include "ui/kit/swapped_body.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names the table whose search screen the advanced search opens, and appears in the message shown
// when there is no menu for it.
const QString kMenuTable = QStringLiteral("menu_path");

// The button shows just an icon, so the tip also serves as its accessible name. It is created
// without a parent and gets one when its layout is placed in the title widget.
QToolButton *barButton(const QString &icon, const QString &tip, const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcon::icon(icon, 24, Qt::white));
    button->setIconSize(QSize(24, 24));
    return button;
}

// The card must carry a menu path, as it is dereferenced without a check. An absent address or
// description becomes an empty string.
QWidget *menuCard(const MenuSearchCard &card, int number)
{
    const MenuPath &row = *card.menuPath;
    auto *element = new PrimaryNavigationElement({
        .icon = DashboardIcons::iconOr(row.icon, QString()),
        .label = card.title,
        .uriPath = row.pathUrl.value_or(QString()),
        .module = row.moduleApi,
        .index = number,
        .menuElementType = MenuElementType::list,
        .entityType = row.type,
        .entityDefinition = row.entityDefinition,
        .menuPath = card.menuPath,
        .colorIndex = number,
        .appInstance = card.instance,
        .roundedBoxDisplayType = RoundedBoxDisplayType::simple,
    });
    // Has to follow construction, because the element's constructor sets an object name made from
    // its uriPath. All result cards share this name.
    element->setObjectName(QStringLiteral("quickSearchCard"));
    element->setToolTip(row.description.value_or(QString()));
    return element;
}

} // namespace

QuickSearchScreen::QuickSearchScreen(QuickSearchCubit *cubit, QWidget *parent)
    : QWidget(parent), m_cubit(cubit ? cubit : new QuickSearchCubit({}, this)), m_field(new QLineEdit),
      m_body(new SwappedBody)
{
    // A cubit passed in without a parent is adopted and deleted with the screen; one that has a
    // parent stays with it. The cubit created above already belongs to the screen.
    if (m_cubit->parent() == nullptr)
        m_cubit->setParent(this);
    setObjectName(DashboardPages::quickSearch);
    const double font = DeviceDetails::defaultFontSize();

    m_field->setObjectName(QStringLiteral("quickSearchField"));
    m_field->setPlaceholderText(QStringLiteral("*, % are allowed"));
    m_field->setAccessibleName(QStringLiteral("Value To Search"));
    m_field->setToolTip(QStringLiteral("Value To Search"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none;"
                                          " border-bottom: 1px solid rgba(255,255,255,0.6); padding: 2px; }"));
    auto *label = new QLabel(QStringLiteral("Value To Search"));
    label->setStyleSheet(QStringLiteral("color: white;"));
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(0);
    fieldColumn->addWidget(label);
    fieldColumn->addWidget(m_field);
    QToolButton *search = barButton(QStringLiteral("search"), QStringLiteral("Search"), QStringLiteral("quickSearchGo"));
    QToolButton *clear = barButton(QStringLiteral("clear"), QStringLiteral("Clear"), QStringLiteral("quickSearchClear"));
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(fieldColumn, 1);
    row->addWidget(search);
    row->addWidget(clear);

    auto *bar = new AppBar(QString(), KitStyle::headerBg(), Qt::white);
    bar->setTitleWidget(title, false);
    bar->setMinimumHeight(qRound(4 * font));

    // This signal also fires when code changes the text, so each edit goes through the same start
    // rule as a click on the search button.
    connect(m_field, &QLineEdit::textChanged, this, &QuickSearchScreen::startSearch);
    connect(search, &QToolButton::clicked, this, &QuickSearchScreen::startSearch);
    // Clearing leaves the cards of the last search on the page.
    connect(clear, &QToolButton::clicked, m_field, &QLineEdit::clear);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, m_body));

    connect(m_cubit, &QuickSearchCubit::stateChanged, this, &QuickSearchScreen::showState);
    // The signal reports later changes only, so the current state is drawn once by hand. A cubit
    // that already holds results shows them at once.
    showState(m_cubit->state());
}

// The start rule alone decides what happens to the text, for typing and for the search button
// alike.
void QuickSearchScreen::startSearch()
{
    const QString typed = m_field->text();
    switch (MenuQuickSearch::startRule(typed)) {
    case QuickSearchStart::wait:
        return;
    case QuickSearchStart::clear:
        // Clearing a filled field emits textChanged, so startSearch runs again inside this call
        // with empty text. It cannot loop, since clearing an empty field changes nothing and emits
        // no signal.
        m_field->clear();
        return;
    case QuickSearchStart::search:
        // The search is detached, so this returns before it finishes; loading, results and errors
        // arrive through showState.
        task::detach(m_cubit->getSearchResult(typed));
        return;
    }
}

// Each call builds its view from scratch, so a new result list does not keep the scroll position
// of the one before.
void QuickSearchScreen::showState(const QuickSearchState &state)
{
    QWidget *next = nullptr;
    switch (state.status) {
    case QuickSearchStatus::initial: next = blankPage(); break;
    case QuickSearchStatus::loading: next = new ShowCircularProgressIndicator; break;
    case QuickSearchStatus::loaded: next = resultList(state); break;
    case QuickSearchStatus::error: next = new ShowErrorStatus(state.message); break;
    }
    m_body->showView(next);
}

QWidget *QuickSearchScreen::blankPage()
{
    const double font = DeviceDetails::defaultFontSize();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("quickSearchBlank"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 24);
    // The stretch takes the free height above, which pushes the note and the button to the bottom
    // of the page.
    column->addStretch(1);
    auto *note = new QLabel(QStringLiteral("No search conducted"));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addSpacing(100);
    auto *advanced = new QPushButton(QStringLiteral("View Advanced Search"));
    advanced->setObjectName(QStringLiteral("viewAdvancedSearch"));
    advanced->setCursor(Qt::PointingHandCursor);
    // Sizes follow the default font: at 14 the icon is 18 pixels (1.3 * 14 = 18.2, rounded) and
    // the button at least 42 high.
    advanced->setIcon(MaterialIcon::icon(QStringLiteral("image_search"), qRound(1.3 * font), Qt::white));
    advanced->setIconSize(QSize(qRound(1.3 * font), qRound(1.3 * font)));
    advanced->setLayoutDirection(Qt::RightToLeft); // the icon after the label
    advanced->setMinimumHeight(qRound(3 * font));
    advanced->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 0;"
                                           " font-weight: bold; font-size: %2px; padding: 0 16px; }")
                                .arg(KitStyle::rgba(KitStyle::headerBg()))
                                .arg(qRound(1.3 * font)));
    // When no search screen can be opened, the user is told so in a bottom sheet instead of the
    // button seeming dead.
    connect(advanced, &QPushButton::clicked, this, [this] {
        if (!GlobalStates::navigateToSearchScreen(this, kMenuTable))
            GlobalStates::showBottomSheet(this, QStringLiteral("There is no menu for the table %1.").arg(kMenuTable));
    });
    column->addWidget(advanced, 0, Qt::AlignHCenter);
    return page;
}

QWidget *QuickSearchScreen::resultList(const QuickSearchState &state)
{
    // A finished search without hits gets a message card instead of an empty list. Being a loaded
    // state, it is kept apart from the error view.
    if (state.cards.empty())
        // In the colour scheme's header colour, not one picked at random.
        return new FullPageCard({.message = kQuickSearchNoData, .icon = QStringLiteral("announcement"), .color = KitStyle::headerBg()});
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("quickSearchResults"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(5, 10, 5, 0);
    // Counted from 0 and raised after use: the first card gets index and colour 0, the second 1.
    int number = 0;
    for (const MenuSearchCard &card : state.cards)
        column->addWidget(menuCard(card, number++));
    // Keeps a short list at the top; without it the cards would be spread over the height of the
    // page.
    column->addStretch(1);
    // The scroll area takes ownership of the list. Its layout must be set before this call, or the
    // list would not be shown.
    scroll->setWidget(list);
    return scroll;
}

// Must run before the page is first requested by name. The factory ignores the request and passes
// no cubit, so each opened page creates its own and shares no search with another.
void QuickSearchScreen::install()
{
    PageRegistry::add(DashboardPages::quickSearch, [](const PageRequest &) -> QWidget * { return new QuickSearchScreen; });
}
