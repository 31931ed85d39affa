#pragma once

#include <QToolButton>
#include <QWidget>

#include <memory>
#include <optional>

class AppInstance;
class NotificationCounter;
class QLabel;

// The title-bar search button: opens the quick search over the menu paths.
class QuickSearchIcon : public QToolButton {
    Q_OBJECT
public:
    explicit QuickSearchIcon(std::shared_ptr<AppInstance> instance = nullptr, QWidget *parent = nullptr);
};

// The bell with the count of rows of the notification query; a tap opens that query, or says
// that none is set up. Until the first count a small ring, after a failed count a dash.
class NotificationIcon : public QWidget {
    Q_OBJECT
public:
    explicit NotificationIcon(QWidget *parent = nullptr);
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] NotificationCounter *counter() const { return m_counter; }
    void tap();

private:
    NotificationCounter *m_counter;
    QLabel *m_badge;
};
