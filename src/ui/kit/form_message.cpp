/*
 * Switches a two-page stack between a message row and the caller's other widget, following one
 * message kept in the shared change notifiers. Text, current page and visibility are all set in
 * showMessage, which runs once at construction and then on each change signal. The hide button
 * does not touch its own box: it clears the shared message, and the resulting signal brings this
 * box and the others back to their other content.
 */
#include "ui/kit/form_message.h"

#include "core/foundation/string_extension.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>

namespace {

QToolButton *messageIconButton(const QString &icon, const QString &tooltip, const QString &key, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    const int size = qRound(DeviceDetails::defaultFontSize() * 1.4);
    button->setIcon(MaterialIcon::icon(icon, size, Qt::white));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tooltip);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedWidth(qRound(DeviceDetails::defaultFontSize() * 2));
    return button;
}

} // namespace

FormMessage::FormMessage(QWidget *otherContent, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_other(otherContent), m_messageRow(new QWidget(this)),
      m_text(new ElidingLabel(QString(), 2, m_messageRow))
{
    setObjectName(QStringLiteral("formMessage"));
    // An empty widget of size 0 takes the place of missing content, so m_other is never null and
    // showMessage can measure it without a check; its height counts as no room.
    if (!m_other) {
        m_other = new QWidget(this);
        m_other->setFixedSize(0, 0);
    }
    m_stack->addWidget(m_other);

    m_messageRow->setObjectName(QStringLiteral("formMessageRow"));
    m_messageRow->setAttribute(Qt::WA_StyledBackground);
    m_messageRow->setStyleSheet(QStringLiteral("#formMessageRow { background: %1; }")
                                    .arg(KitStyle::rgba(KitStyle::headerBg())));
    m_messageRow->setFixedHeight(64);
    auto *row = new QHBoxLayout(m_messageRow);
    // Read once, at construction: the margin does not follow a later change of the window's width.
    const bool wide = DeviceDetails::metrics().deviceWidth > 900;
    row->setContentsMargins(wide ? 32 : 8, 4, qRound(DeviceDetails::defaultFontSize() / 2), 4);
    m_text->setObjectName(QStringLiteral("formMessageText"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(QStringLiteral("color: white; font-size: %1px;")
                              .arg(qRound(DeviceDetails::defaultFontSize() * 0.9)));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    auto *view = messageIconButton(QStringLiteral("text_snippet"), QStringLiteral("View all messages"),
                                   QStringLiteral("viewAllMessages"), m_messageRow);
    auto *hide = messageIconButton(QStringLiteral("remove_circle_outline"), QStringLiteral("Hide messages"),
                                   QStringLiteral("hideMessages"), m_messageRow);
    row->addWidget(view, 0, Qt::AlignTop);
    row->addWidget(hide, 0, Qt::AlignTop);
    m_stack->addWidget(m_messageRow);

    connect(view, &QToolButton::clicked, this, [this] {
        if (ShellNavigation *navigation = ShellServices::navigation())
            navigation->push(this, PageRequest{.page = PageNames::sessionLog});
    });
    connect(hide, &QToolButton::clicked, this, [] { ScreenState::changeNotifiers().setFormMessage(QString()); });
    // The connection covers later messages only; the direct call after it shows one that was set
    // before this box existed.
    connect(&ScreenState::changeNotifiers(), &ChangeNotifiers::formMessageChanged, this, &FormMessage::showMessage);
    showMessage(ScreenState::changeNotifiers().formMessage());
}

// Tells which page of the stack is current, not whether the box is visible on screen.
bool FormMessage::isShowingMessage() const
{
    return m_stack->currentWidget() == m_messageRow;
}

QString FormMessage::shownText() const
{
    return isShowingMessage() ? m_text->fullText() : QString();
}

// The box hides only when there is no message and the other content has neither a preferred nor a
// minimum height. Both are tested because a plain widget given setFixedHeight(40) without a layout
// has no valid size hint, yet its minimum height is 40 and it must stay visible.
void FormMessage::showMessage(const QString &message)
{
    const bool show = StringExtension::isNotNull(message);
    // Two lines at most; a longer message ends in "…" and the whole of it is the tooltip.
    m_text->setFullText(show ? message : QString());
    m_stack->setCurrentWidget(show ? m_messageRow : m_other);
    // A box without other content takes no room while there is no message.
    setVisible(show || m_other->sizeHint().height() > 0 || m_other->minimumHeight() > 0);
}
