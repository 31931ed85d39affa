#pragma once

#include <QWidget>

class QLabel;
class ElidingLabel;
class QStackedLayout;

// The narrow band of the latest form message: the last session-log line a screen chose to show
// ("formMessage" of the change notifiers). Without a message it shows its other content (the dock
// of pinned forms at the bottom of a form screen), or takes no room when it has none. Every box
// follows the one shared message: a new message shows in all of them, "Hide messages" hides it in
// all of them (the line stays in the session log).
class FormMessage : public QWidget {
    Q_OBJECT
public:
    // The box takes ownership of otherContent.
    explicit FormMessage(QWidget *otherContent = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] bool isShowingMessage() const;
    [[nodiscard]] QString shownText() const;

private:
    void showMessage(const QString &message);

    QStackedLayout *m_stack;
    QWidget *m_other;
    QWidget *m_messageRow;
    ElidingLabel *m_text;
};
