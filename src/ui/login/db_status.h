#pragma once

#include <QPointer>
#include <QWidget>

class AppActionsCubit;
struct AppActionsState;
class QVBoxLayout;

// The database status panel at the foot of the login form. It drives the App Actions state holder
// the form provides: the first refresh checks the schema (a small spinner meanwhile); while the
// schema is behind the definition file that ships with the app it shows "Database Update Required"
// with "Update Now", which asks for confirmation and brings the schema up to date. Up to date, or
// updated, it takes no room; a failed check or update shows the error text. Progress and outcome
// appear as the App Actions notices.
class DbStatus : public QWidget {
    Q_OBJECT
public:
    explicit DbStatus(QWidget *parent = nullptr);

    // Starts the one check of this form when the holder has not run it yet, then shows the
    // answer. The form runs it after its first paint: the check reads the definition file, which
    // the first screen does not need.
    void refresh();

private:
    [[nodiscard]] AppActionsCubit *cubit();
    void render(const AppActionsState &state);
    void replaceBody(QWidget *body);

    QPointer<AppActionsCubit> m_cubit;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
};
