/*
 * Copies the session log once when opened and presents it as a filterable list of expandable
 * boxes. m_all holds that full copy, m_entries the part that passes the filter, and m_built how
 * many of those have widgets. A filter change refills m_entries and calls rebuild, which clears
 * the boxes and lets showOlder build the first batch again. The column layout must always end with
 * the "older" button and a stretch, because both rebuild and showOlder count positions from that
 * end.
 */
#include "ui/lists/session_log_screen.h"

#include "core/foundation/value.h"
#include "core/shell/device_details.h"
#include "core/shell/screen_state.h"
#include "core/shell/session_log.h"
#include "core/shell/shell_services.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/tiles_panels.h"
#include "ui/shell/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text size follows the default font but does not drop below 10 pixels: a default of 12 gives
// 9.6, rounded to 10, and 14 gives 11.
QLabel *keyLabel(const QString &key)
{
    auto *label = new QLabel(key);
    label->setObjectName(QStringLiteral("sessionLogKey"));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(qMax(10, qRound(0.8 * DeviceDetails::defaultFontSize())));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #37474F;"));
    return label;
}

} // namespace

SessionLogScreen::SessionLogScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(PageNames::sessionLog);
    // The log is read only here, so messages added while the screen is open do not appear until it
    // is opened again.
    const Value &log = ScreenState::instance().sessionLog;
    m_all.reserve(log.size());
    int id = 0;
    for (auto it = log.items().begin(); it != log.items().end(); ++it)
        m_all.push_back({GlobalStates::visibleSessionLogKey(fromStd(it.key())), value::toQString(it.value()), id++});
    // Ids are given before the reversal and travel with their entries: three messages numbered 0,
    // 1, 2 end up in the order 2, 1, 0.
    std::reverse(m_all.begin(), m_all.end());

    auto *bar = new AppBar(QStringLiteral("Session Messages"), KitStyle::headerBg(), KitStyle::headerText());
    auto *search = new QToolButton;
    search->setObjectName(QStringLiteral("listSearch"));
    search->setToolTip(QStringLiteral("Search the messages"));
    search->setAccessibleName(QStringLiteral("Search"));
    search->setIcon(MaterialIcon::icon(QStringLiteral("search"), 24, KitStyle::headerText()));
    search->setIconSize(QSize(24, 24));
    search->setAutoRaise(true);
    bar->addAction(search);

    QWidget *body = nullptr;
    // With no entries the filter field and column are never created and their pointers stay null.
    // That is why rebuild and showOlder test m_columnLayout, as both can be reached through public
    // methods.
    if (m_all.empty()) {
        search->setEnabled(false);
        auto *card = new FullPageCard({.message = QStringLiteral("No session log found"),
                                       .icon = QStringLiteral("error_outline"),
                                       .color = QColor(0x60, 0x7D, 0x8B),
                                       .withoutBackground = true});
        card->setObjectName(QStringLiteral("noSessionLog"));
        body = card;
    } else {
        body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_filter = new QLineEdit;
        m_filter->setObjectName(QStringLiteral("sessionLogFilter"));
        m_filter->setPlaceholderText(QStringLiteral("Find in the messages"));
        m_filter->setClearButtonEnabled(true);
        m_filter->setStyleSheet(QStringLiteral("QLineEdit { margin: 8px; padding: 6px; border: 1px solid #B0BEC5;"
                                               " border-radius: 4px; background: white; }"));
        m_filter->hide();
        layout->addWidget(m_filter);
        connect(m_filter, &QLineEdit::textChanged, this, &SessionLogScreen::setFilter);
        // Hiding the field also clears it, and the resulting textChanged brings the full list
        // back, so no filter stays in force unseen. Clearing a field that is already empty emits
        // nothing and rebuilds nothing.
        connect(search, &QToolButton::clicked, this, [this] {
            m_filter->setVisible(!m_filter->isVisible());
            if (m_filter->isVisible())
                m_filter->setFocus();
            else
                m_filter->clear();
        });
        m_column = new QWidget;
        m_column->setObjectName(QStringLiteral("sessionLogList"));
        m_columnLayout = new QVBoxLayout(m_column);
        m_columnLayout->setContentsMargins(8, 8, 8, 8);
        m_columnLayout->setSpacing(8);
        m_older = new QPushButton(QStringLiteral("Show older messages"));
        m_older->setObjectName(QStringLiteral("sessionLogOlder"));
        m_older->setCursor(Qt::PointingHandCursor);
        connect(m_older, &QPushButton::clicked, this, &SessionLogScreen::showOlder);
        // This button and the stretch after it are the two fixed items at the end of the column;
        // adding another item behind the boxes means changing the 2 in rebuild and showOlder.
        m_columnLayout->addWidget(m_older, 0, Qt::AlignHCenter);
        m_columnLayout->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(m_column);
        layout->addWidget(scroll, 1);
        m_entries = m_all;
        rebuild();
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, body), 1);
}

QWidget *SessionLogScreen::entryBox(const Entry &entry, bool expanded)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("sessionLogEntry"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#sessionLogEntry { background: white; border: 1px solid #CFD8DC;"
                                        " border-radius: 6px; }"));
    auto *message = new QLabel(entry.message);
    message->setObjectName(QStringLiteral("sessionLogMessage"));
    message->setWordWrap(true);
    // Selection and copy only: a read-only label offers "Copy" and "Select All", never cut or paste.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without this, QLabel guesses the format and could render a message that contains markup
    // instead of showing it as written.
    message->setTextFormat(Qt::PlainText);
    message->setFocusPolicy(Qt::StrongFocus);
    message->setStyleSheet(QStringLiteral("color: #263238;"));
    auto *gap = new QWidget;
    gap->setFixedHeight(16);
    const int headerHeight = qRound(2.8 * DeviceDetails::defaultFontSize());
    // The tile key is built from the id rather than the entry's key, so two entries with the same
    // heading still get different tile keys.
    auto *tile = new ZanExpansionTile({.key = QStringLiteral("sessionLog:%1").arg(entry.id),
                                       .headerHeight = headerHeight,
                                       .title = keyLabel(entry.key),
                                       .children = {message, gap, keyLabel(entry.key)},
                                       .initiallyExpanded = expanded,
                                       .childrenPadding = QMargins(12, 4, 12, 12)});
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tile);
    return frame;
}

// Starts the list over from m_entries, back at one batch even if the user had asked for more.
void SessionLogScreen::rebuild()
{
    if (!m_columnLayout)
        return;
    // Everything above the "older" button and the stretch goes.
    while (m_columnLayout->count() > 2) {
        // takeAt hands the layout item to the caller, and deleting it does not delete its widget,
        // so the two are released separately.
        QLayoutItem *item = m_columnLayout->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Must be reset before showOlder, which continues from this index.
    m_built = 0;
    showOlder();
}

void SessionLogScreen::showOlder()
{
    if (!m_columnLayout)
        return;
    // With 250 entries, successive calls end at 100, 200 and 250; the last one hides the button.
    // An empty filter result ends at 0 and hides it too.
    const int end = std::min<int>(static_cast<int>(m_entries.size()), m_built + kBatch);
    for (int i = m_built; i < end; ++i) {
        // The newest entry starts open.
        QWidget *box = entryBox(m_entries[static_cast<std::size_t>(i)], i == 0);
        // Two from the end is the slot just above the button, so each box lands below the earlier
        // ones.
        m_columnLayout->insertWidget(m_columnLayout->count() - 2, box);
    }
    m_built = end;
    m_older->setVisible(m_built < static_cast<int>(m_entries.size()));
}

// Runs on each change of the text but builds at most one batch of boxes, however many entries
// match.
void SessionLogScreen::setFilter(const QString &text)
{
    const QString wanted = text.trimmed();
    // Matches are copied from m_all, which stays whole, so shortening the text can bring entries
    // back.
    m_entries.clear();
    for (const Entry &entry : m_all) {
        // Text made only of spaces is trimmed to nothing and keeps every entry.
        if (wanted.isEmpty() || entry.key.contains(wanted, Qt::CaseInsensitive) ||
            entry.message.contains(wanted, Qt::CaseInsensitive))
            m_entries.push_back(entry);
    }
    rebuild();
}

void SessionLogScreen::install()
{
    PageRegistry::add(PageNames::sessionLog, [](const PageRequest &) -> QWidget * { return new SessionLogScreen; });
}
