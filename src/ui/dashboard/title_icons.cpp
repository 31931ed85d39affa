/*
 * Gives the title bar two controls that open dashboard pages through the installed navigation: a
 * search button and a bell with a count. The bell makes its own counter and rewrites its badge
 * each time a count is reported. A tap looks the notification query up afresh and opens it by id,
 * or shows a message when there is none.
 */
#include "ui/dashboard/title_icons.h"

#include "core/dashboard/menu_tap.h"
#include "core/dashboard/saved_queries.h"
#include "core/foundation/task.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QLabel>
#include <QToolButton>

QuickSearchIcon::QuickSearchIcon(std::shared_ptr<AppInstance> instance, QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("quickSearchIcon"));
    setToolTip(QStringLiteral("Quick search"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(MaterialIcon::icon(QStringLiteral("search"), 24, KitStyle::headerText()));
    setIconSize(QSize(24, 24));
    // The lambda holds a share in the instance as long as the button lives and hands it to the
    // page it opens. Without an installed navigation a click does nothing.
    connect(this, &QToolButton::clicked, this, [this, instance] {
        if (auto *navigation = ShellServices::navigation())
            navigation->push(this, {.page = DashboardPages::quickSearch, .instance = instance});
    });
}

NotificationIcon::NotificationIcon(QWidget *parent)
    : QWidget(parent), m_counter(new NotificationCounter({}, std::nullopt, this)), m_badge(new QLabel(this))
{
    setObjectName(QStringLiteral("notificationIcon"));
    // The parts are placed by hand, without a layout: the badge starts at 16 and is 18 wide, so it
    // ends at the right edge of 34 and covers the last 8 of the bell's 24.
    setFixedSize(34, 24);
    auto *bell = new QToolButton(this);
    bell->setObjectName(QStringLiteral("notificationBell"));
    bell->setAutoRaise(true);
    bell->setCursor(Qt::PointingHandCursor);
    bell->setToolTip(QStringLiteral("Notifications"));
    bell->setIcon(MaterialIcon::icon(QStringLiteral("notifications_active"), 20, KitStyle::headerText()));
    bell->setIconSize(QSize(20, 20));
    bell->setGeometry(0, 2, 24, 22);
    connect(bell, &QToolButton::clicked, this, &NotificationIcon::tap);
    m_badge->setObjectName(QStringLiteral("notificationBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("background: #4CAF50; color: white; border-radius: 6px; font-size: 9px;"
                                          " padding: 0 3px;"));
    m_badge->setText(QStringLiteral("·"));
    m_badge->setGeometry(16, 0, 18, 13);
    connect(m_counter, &NotificationCounter::counted, this, [this](std::optional<int> count) {
        // A failed count shows a neutral dash until the next count.
        m_badge->setText(count ? QString::number(*count) : QStringLiteral("–"));
    });
    // Started after the connection above is made, so that even a count reported at once reaches
    // the badge.
    m_counter->start();
}

QString NotificationIcon::badgeText() const
{
    return m_badge->text();
}

void NotificationIcon::tap()
{
    const std::optional<SavedSearchResult> query = SavedSearchResultIntegrator::getNotificationSavedSearchResult();
    if (!query) {
        task::detach(DialogServices::dialogs().showDialogMessage(
            this, QStringLiteral("Notification is not defined for you in this application"),
            QStringLiteral("No notification settings found")));
        return;
    }
    // The two keys are the ones SavedSearchResultScreen::makePage reads; a query without an id is
    // sent as 0.
    if (auto *navigation = ShellServices::navigation())
        navigation->push(this, {.page = DashboardPages::savedSearchResult,
                                .title = query->savedResultName,
                                .data = Value{{"savedSearchResultId", query->id.value_or(0)}, {"isFullPage", true}}});
}
