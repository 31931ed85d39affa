/*
 * Shows a list that is read asynchronously, in a page whose body is a stack of progress view, rows
 * and at most one message widget. The constructor builds the widgets and ends in reload(), which
 * numbers the load and queues run(); run() awaits the loader and passes its answer to
 * showContent(), which picks the stack page and emits loaded(). The generation number ties each
 * answer to the reload that asked for it, so only the latest is shown. Show and hide events share
 * a flag that makes a list read or left out of view load again on return.
 */
#include "ui/lists/local_list_screen.h"

#include "core/foundation/task.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/status_views.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLocalLists, "pontum.lists")

namespace {

QToolButton *listSearchButton(const QColor &color)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("listSearch"));
    button->setToolTip(QStringLiteral("Search"));
    button->setAccessibleName(QStringLiteral("Search"));
    button->setIcon(MaterialIcon::icon(QStringLiteral("search"), 24, color));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The order matters: setGrid() uses the view and the toggle, and reload() switches the stack to
// the progress view, so both run after these exist. The loader is kept as a member because each
// reload calls it again.
LocalListScreen::LocalListScreen(Options options, Loader loader, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_loader(std::move(loader))
{
    setObjectName(m_options.name);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("localListBody"));
    m_stack = new QStackedLayout(body);

    m_waiting = new ShowCircularProgressIndicator(m_options.loadingNote);
    m_stack->addWidget(m_waiting);

    m_rows = new QWidget;
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(5, 6, 5, 0);
    rows->setSpacing(4);
    // m_toggle stays null when no grid is offered, which is why setGrid() and showContent() test
    // it first.
    if (m_options.offerGrid) {
        auto *bar = new QHBoxLayout;
        bar->addStretch(1);
        m_toggle = new QToolButton;
        m_toggle->setObjectName(QStringLiteral("listGridToggle"));
        m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_toggle->setAutoRaise(true);
        m_toggle->setCursor(Qt::PointingHandCursor);
        m_toggle->setStyleSheet(QStringLiteral("QToolButton { color: #37474F; font-weight: 600; padding: 4px 8px; }"));
        connect(m_toggle, &QToolButton::clicked, this, [this] { setGrid(!isGrid()); });
        bar->addWidget(m_toggle);
        rows->addLayout(bar);
    }
    m_view = new ListEntryView;
    rows->addWidget(m_view, 1);
    m_noteBelow = new QLabel;
    m_noteBelow->setObjectName(QStringLiteral("listNoteBelow"));
    m_noteBelow->setWordWrap(true);
    m_noteBelow->setContentsMargins(16, 12, 16, 12);
    m_noteBelow->setStyleSheet(QStringLiteral("QLabel { background: white; color: #37474F; border-radius: 6px; }"));
    m_noteBelow->hide();
    rows->addWidget(m_noteBelow);
    m_stack->addWidget(m_rows);
    // Also gives the toggle its first text and icon, which are set nowhere else.
    setGrid(m_options.startInGrid);

    AppBar *bar = nullptr;
    if (!m_options.hideAppBar) {
        bar = new AppBar(m_options.title, KitStyle::headerBg(), KitStyle::headerText());
        QToolButton *search = listSearchButton(KitStyle::headerText());
        connect(search, &QToolButton::clicked, this, [this] {
            if (m_options.search)
                m_options.search(this);
        });
        bar->addAction(search);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, body), 1);
    reload();
}

bool LocalListScreen::isGrid() const
{
    return m_view->isGrid();
}

void LocalListScreen::setGrid(bool grid)
{
    // The kept rows are laid out again; nothing is read.
    m_view->setGrid(grid);
    if (m_toggle) {
        // The toggle names the form a click leads to, not the present one: in the grid it reads
        // "List View".
        m_toggle->setText(grid ? QStringLiteral("List View") : QStringLiteral("Grid View"));
        m_toggle->setIcon(MaterialIcon::icon(grid ? QStringLiteral("view_list") : QStringLiteral("grid_view"), 20,
                                             QColor(0x37, 0x47, 0x4F)));
    }
}

QString LocalListScreen::shownMessage() const
{
    // State::loaded alone is not enough: an empty list with a "none found" card is loaded too, but
    // then the card is the current widget and its text is returned. While waiting, the message has
    // been cleared, so the answer is empty.
    return m_state == State::loaded && m_stack->currentWidget() == m_rows ? QString() : m_message;
}

void LocalListScreen::reload()
{
    // A load under way is not cancelled, only outdated. With two calls in a row the number goes
    // from 1 to 2; the run holding 1 finds 2 when it finishes and returns without touching the
    // screen.
    ++m_generation;
    ++m_loads;
    m_state = State::waiting;
    m_message.clear();
    m_stack->setCurrentWidget(m_waiting);
    // The progress view is on screen before the loader reads anything.
    QPointer<LocalListScreen> self(this);
    const int generation = m_generation;
    // The zero timer lets the event loop turn before the loader starts, and having this as its
    // context drops the call if the screen is destroyed first.
    QTimer::singleShot(0, this, [self, generation] {
        if (self)
            task::detach(run(self, generation, self->m_loader));
    });
}

// Static, with the screen as a QPointer and the loader by value, because the screen may be deleted
// while the coroutine is suspended. The members are touched only after the pointer has been tested
// again.
QCoro::Task<> LocalListScreen::run(QPointer<LocalListScreen> self, int generation, Loader loader)
{
    std::optional<ListContent> content;
    try {
        if (loader) {
            auto loading = loader();
            content = co_await std::move(loading);
        }
    } catch (const std::exception &error) {
        // An exception ends like an answer of nothing: content is empty and the screen shows its
        // noListMessage. A null loader ends the same way.
        qCWarning(lcLocalLists) << "list load failed:" << error.what();
        content.reset();
    }
    // A later load, or the screen's end, makes this answer stale.
    if (!self || self->m_generation != generation)
        co_return;
    // A list read while off view (a module screen's tab not chosen yet) is read again when it
    // comes on view: what was saved meanwhile (a query saved from a result) is listed then.
    if (!self->isVisible())
        self->m_hiddenSinceLoad = true;
    self->showContent(std::move(content));
}

// Puts a card or note in the stack, which takes ownership through the body widget, and drops the
// one before it. The old widget is deleted later, from the event loop, not inside this call. When
// rows are shown again the last message widget stays in the stack, hidden, until the next message
// replaces it.
void LocalListScreen::showMessage(QWidget *widget, const QString &message)
{
    if (m_messageWidget) {
        m_stack->removeWidget(m_messageWidget);
        m_messageWidget->deleteLater();
    }
    m_messageWidget = widget;
    m_message = message;
    m_stack->addWidget(widget);
    m_stack->setCurrentWidget(widget);
}

// Each of the three endings (no answer, none found, rows) emits loaded() last, when state, message
// and stack page are set, so a listener reads the final screen.
void LocalListScreen::showContent(std::optional<ListContent> content)
{
    if (!content) {
        m_state = State::noList;
        // Rows of an earlier load are dropped too, so the hidden view cannot open them.
        m_view->entryModel()->setEntries({});
        if (m_options.noListForm == NoListForm::card) {
            auto *card = new FullPageCard({.message = m_options.noListMessage,
                                           .icon = QStringLiteral("error_outline"),
                                           .color = QColor(0x60, 0x7D, 0x8B),
                                           .withoutBackground = true});
            card->setObjectName(QStringLiteral("noListCard"));
            showMessage(card, m_options.noListMessage);
        } else {
            // A centred note; blue-grey rather than white, which would vanish on the light page.
            auto *note = new QLabel(m_options.noListMessage);
            note->setObjectName(QStringLiteral("noListNote"));
            note->setAlignment(Qt::AlignCenter);
            note->setWordWrap(true);
            TextStyle style = DeviceDetails::headerText();
            style.color = QColor(0x60, 0x7D, 0x8B);
            note->setStyleSheet(style.styleSheet());
            showMessage(note, m_options.noListMessage);
        }
        Q_EMIT loaded();
        return;
    }
    m_state = State::loaded;
    // Read before the entries are moved out, since their state afterwards is not to be relied on.
    const bool none = content->entries.empty();
    m_view->entryModel()->setEntries(std::move(content->entries));
    // An empty list without a noneMessage goes on to the rows page, which then shows an empty
    // view, the note below if there is one, and no toggle.
    if (none && content->noneMessage) {
        auto *card = new FullPageCard({.message = *content->noneMessage,
                                       .icon = QStringLiteral("error_outline"),
                                       .color = QColor(0x60, 0x7D, 0x8B),
                                       .withoutBackground = true});
        card->setObjectName(QStringLiteral("noneFoundCard"));
        showMessage(card, *content->noneMessage);
        Q_EMIT loaded();
        return;
    }
    m_message.clear();
    m_noteBelow->setVisible(content->noteBelow.has_value());
    m_noteBelow->setText(content->noteBelow.value_or(QString()));
    if (m_toggle)
        m_toggle->setVisible(!none);
    m_stack->setCurrentWidget(m_rows);
    Q_EMIT loaded();
}

void LocalListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hiddenSinceLoad) {
        m_hiddenSinceLoad = false;
        // A load still waiting will fill the screen anyway, so a second one is not started; the
        // flag is cleared in both cases. If that load ends while the screen is hidden again, run()
        // sets the flag once more.
        if (m_state != State::waiting)
            reload();
    }
}

void LocalListScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a screen that was on view counts as coming back; a window being minimised is not a
    // return (its child widgets get no hide event of their own then).
    if (!event->spontaneous())
        m_hiddenSinceLoad = true;
}
