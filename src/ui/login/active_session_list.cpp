/*
 * Lists the open sessions in a card, each with a button to end it and a name that opens its
 * dashboard. The constructor builds the fixed frame once; rebuild then fills the heading and rows
 * from ActiveSessions, and runs again after a removal. The widget keeps no session list of its
 * own, so a change has to be made in ActiveSessions before rebuild is called.
 */
#include "ui/login/active_session_list.h"

#include "core/login/active_sessions.h"
#include "core/login/dashboard_opening.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "ui/kit/material_icon.h"
#include "ui/shell/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

ActiveSessionList::ActiveSessionList(QWidget *parent) : QWidget(parent), m_rows(nullptr), m_heading(nullptr)
{
    setObjectName(QStringLiteral("activeSessionList"));
    const QColor headerBg = SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53));

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("sessionsCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#sessionsCard { background: %1; border-radius: 6px; }")
                            .arg(headerBg.name(QColor::HexArgb)));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(4, 4, 4, 4);
    auto *heading = new QLabel;
    heading->setObjectName(QStringLiteral("sessionsHeading"));
    heading->setStyleSheet(QStringLiteral("color: white; font-weight: 600; padding: 8px;"));
    // rebuild casts this pointer back to QLabel without a check, so it must go on pointing to one.
    m_heading = heading;
    cardColumn->addWidget(heading);

    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("sessionsArea"));
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(QStringLiteral("#sessionsArea { background: white; }"));
    const double deviceHeight = DeviceDetails::metrics().deviceHeight;
    // Leaves 300 pixels of the device height for everything else, with a floor of 120: a height of
    // 800 gives 500, while 400 would give 100 and is raised to 120. Longer lists scroll inside.
    area->setFixedHeight(std::max(120, static_cast<int>(deviceHeight) - 300));
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("sessionRows"));
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(8, 8, 8, 8);
    scroll->setWidget(list);
    areaColumn->addWidget(scroll);
    cardColumn->addWidget(area);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(card);
    column->addStretch(1);
    // Has to come last, since rebuild uses m_heading and m_rows without testing them.
    rebuild();
}

// Discards all rows and creates them afresh from the current sessions.
void ActiveSessionList::rebuild()
{
    static_cast<QLabel *>(m_heading)->setText(ActiveSessions::heading());
    // Runs until takeAt returns null, which also removes the closing stretch; that item has no
    // widget, hence the test.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const double fontSize = DeviceDetails::defaultFontSize();
    for (const SessionRow &session : ActiveSessions::rows()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("session_") + session.instanceCode);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeSession_") + session.instanceCode);
        remove->setToolTip(ActiveSessions::kRemoveSession);
        remove->setAccessibleName(ActiveSessions::kRemoveSession);
        remove->setAutoRaise(true);
        const int iconSize = static_cast<int>(fontSize * 1.3);
        remove->setIcon(MaterialIcon::icon(QStringLiteral("remove_circle"), iconSize, QColor(0xF4, 0x43, 0x36)));
        remove->setIconSize(QSize(iconSize, iconSize));
        line->addWidget(remove, 0, Qt::AlignTop);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QPushButton(session.name);
        name->setObjectName(QStringLiteral("sessionName_") + session.instanceCode);
        name->setFlat(true);
        name->setCursor(Qt::PointingHandCursor);
        name->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
        texts->addWidget(name);
        auto *subtitle = new QLabel(session.subtitle);
        subtitle->setObjectName(QStringLiteral("sessionSubtitle_") + session.instanceCode);
        QFont small = subtitle->font();
        small.setItalic(true);
        // The cast cuts the fraction off: a default size of 14 gives 11.9 and so 11. Small
        // defaults stop at 10.
        small.setPixelSize(std::max(10, static_cast<int>(fontSize * 0.85)));
        subtitle->setFont(small);
        subtitle->setContentsMargins(6, 0, 0, 0);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        m_rows->addWidget(row);

        // The click handlers run long after this loop, so they capture copies of the pointer and
        // the code rather than the loop's reference. The shared pointer also keeps the instance
        // alive as long as the row's button.
        const std::shared_ptr<AppInstance> instance = session.instance;
        connect(name, &QPushButton::clicked, this, [this, instance] { login::navigateToDashboard(instance, this); });
        const QString code = session.instanceCode;
        connect(remove, &QToolButton::clicked, this, [this, code] {
            // The session must be gone before rebuild reads the rows again, or its row would
            // reappear.
            ActiveSessions::removeSession(code);
            // The pages under this one belong to the sessions that were open: an ended session's
            // screens must not come back with Back. The sessions left open here by their names.
            for (Navigator *navigator = Navigator::of(this); navigator; navigator = Navigator::of(navigator->parentWidget()))
                navigator->dropPagesBelow(this);
            rebuild(); // the old rows, the clicked one among them, go later

        });
    }
    // Takes up the spare height so that a few rows stay at the top; it is added anew each time
    // because the clearing loop removed it.
    m_rows->addStretch(1);
}
