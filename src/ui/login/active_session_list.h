#pragma once

#include <QWidget>

class QVBoxLayout;

// The "Sessions" tab of the start screen: a card headed "Active Sessions" (or "No active
// sessions found") with one row per logged-in instance. A row's name opens that instance's
// dashboard without a new login; its red control ends the session.
class ActiveSessionList : public QWidget {
    Q_OBJECT
public:
    explicit ActiveSessionList(QWidget *parent = nullptr);

    // Reads the sessions afresh.
    void rebuild();

private:
    QVBoxLayout *m_rows;
    QWidget *m_heading;
};
