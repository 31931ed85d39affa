#include "ui/login/db_status.h"

#include "core/login/database_status.h"
#include "core/session/settings_state.h"
#include "core/shell/navigation_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcDbStatus, "pontum.ui.dbstatus")

DbStatus::DbStatus(QWidget *parent)
    : QWidget(parent), m_text(new QLabel(QStringLiteral("Database Update Required"), this)),
      m_update(new QPushButton(QStringLiteral("Update Now"), this))
{
    setObjectName(QStringLiteral("dbStatus"));
    m_text->setObjectName(QStringLiteral("dbStatusText"));
    m_update->setObjectName(QStringLiteral("updateDbBtn"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(m_text, 1);
    row->addWidget(m_update);
    connect(m_update, &QPushButton::clicked, this, &DbStatus::updateNow);
    render();
}

void DbStatus::refresh()
{
    SettingsState &settings = SettingsState::instance();
    if (!settings.isDatabaseUpToDate) {
        try {
            settings.isDatabaseUpToDate = DatabaseStatus::isUpToDate();
        } catch (const std::exception &e) {
            qCWarning(lcDbStatus) << "the schema version cannot be read:" << e.what();
        }
    }
    render();
}

void DbStatus::updateNow()
{
    const QString answer = DatabaseStatus::update();
    SettingsState::instance().isDatabaseUpToDate.reset();
    refresh();
    GlobalStates::showBottomSheet(this, answer);
}

void DbStatus::render()
{
    const bool needsUpdate = SettingsState::instance().isDatabaseUpToDate == false;
    m_text->setVisible(needsUpdate);
    m_update->setVisible(needsUpdate);
    setVisible(needsUpdate);
}
