/*
 * Draws the state of the App Actions holder as a single replaceable body widget under the login
 * form. refresh either starts the check or draws the state already reached; later changes arrive
 * through the signal connected in cubit. Both ways end in render, which builds a new body for the
 * state and hands it to replaceBody, or hands over null to show nothing. The update button calls
 * back into the same holder, whose state changes then redraw the panel.
 */
#include "ui/login/db_status.h"

#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_notices.h"
#include "core/foundation/task.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/status_views.h"

#include <QLabel>
#include <QVBoxLayout>

DbStatus::DbStatus(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dbStatus"));
    m_layout->setContentsMargins(0, 8, 0, 0);
    // Without a body the widget stays hidden, so the form's layout gives it no space.
    setVisible(false);
}

// Finds the holder on first use and keeps it. A failed lookup is not remembered, so the next call
// tries again; the signal is connected once for each holder found.
AppActionsCubit *DbStatus::cubit()
{
    if (!m_cubit) {
        m_cubit = AppActionsCubit::of(this);
        if (m_cubit)
            connect(m_cubit, &AppActionsCubit::stateChanged, this, [this](const AppActionsState &state) {
                AppActionsNotices::show(this, state);
                render(state);
            });
    }
    return m_cubit;
}

void DbStatus::refresh()
{
    AppActionsCubit *holder = cubit();
    if (!holder)
        return;
    // Only Initial starts a check. In any other state a repeated refresh just redraws, so it does
    // not run the check again.
    if (holder->state().kind == AppActionsState::Kind::Initial)
        task::detach(holder->checkDbStatus());
    else
        render(holder->state());
}

// Takes a newly built body, or null for none; the current body must not be passed in again, as it
// would be deleted.
void DbStatus::replaceBody(QWidget *body)
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        // Hidden at once so that old and new are not seen together, but deleted later: the change
        // may have been set off by the old body's own button, whose handler could still be
        // running.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    if (m_body) {
        m_layout->addWidget(m_body);
        m_body->show();
    }
    setVisible(m_body != nullptr);
}

void DbStatus::render(const AppActionsState &state)
{
    using Kind = AppActionsState::Kind;
    switch (state.kind) {
    case Kind::Initial:
        replaceBody(nullptr);
        return;
    case Kind::Loading: {
        auto *spinner = new CircularProgress(SettingsState::schemeColor(ColorSchemes::headerBg), 3);
        spinner->setObjectName(QStringLiteral("dbStatusSpinner"));
        spinner->setFixedSize(24, 24);
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        row->addWidget(spinner);
        row->addStretch();
        replaceBody(holder);
        return;
    }
    case Kind::Loaded:
    case Kind::Updating: {
        // Any value other than true, not just false, leads to the update panel.
        if (SettingsState::instance().isDatabaseUpToDate == true) {
            replaceBody(nullptr);
            return;
        }
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("dbStatusPanel"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        auto *text = new QLabel(QStringLiteral("Database Update Required"));
        text->setObjectName(QStringLiteral("dbStatusText"));
        text->setWordWrap(true);
        column->addWidget(text);
        FieldArgs args;
        args.eName = QStringLiteral("UpdateDataBase");
        args.eLabel = QStringLiteral("Update Now");
        args.inputType = InputType::button;
        args.buttonType = ButtonType::normal;
        args.isConfirmationRequired = true;
        // While the update runs the same panel is rebuilt with its button read-only, so it cannot
        // be started twice from here.
        args.isReadonly = state.kind == Kind::Updating;
        // The button's function can run after this widget is gone, hence the guarded pointer. It
        // is read before the co_await and not after, so the captured state is no longer needed
        // once the update is under way.
        QPointer<DbStatus> self(this);
        args.buttonFunction = [self](QObject *, std::any) -> QCoro::Task<void> {
            AppActionsCubit *holder = self ? self->cubit() : nullptr;
            if (holder)
                co_await holder->updateDbFromJsonFile();
        };
        auto *button = new GenericFormField(std::move(args));
        button->setObjectName(QStringLiteral("updateDbField"));
        column->addWidget(button);
        replaceBody(panel);
        return;
    }
    case Kind::Updated:
        replaceBody(nullptr);
        return;
    case Kind::UpdateError:
    case Kind::Error:
        // The status view's text, in the error colour: the card is white.
        auto *error = new QLabel(ShowErrorStatus::defaultMessage());
        error->setObjectName(QStringLiteral("dbStatusError"));
        error->setWordWrap(true);
        KitStyle::setTextColor(error, QColor(0xC6, 0x28, 0x28));
        replaceBody(error);
        return;
    }
}
