#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The database status panel at the foot of the login form: empty while the local schema is up to
// date (or not yet checked), else "Database Update Required" with "Update Now", which brings the
// schema up to the definition file that ships with the app.
class DbStatus : public QWidget {
    Q_OBJECT
public:
    explicit DbStatus(QWidget *parent = nullptr);

    // Checks the schema when nobody has yet, then shows the answer. The form runs it after its
    // first paint: the check reads the definition file, which the first screen does not need.
    void refresh();
    void updateNow();

private:
    void render();

    QLabel *m_text;
    QPushButton *m_update;
};
