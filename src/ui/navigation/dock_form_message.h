#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Shows its content while no form message is pending. While one is (the change notifiers' form
// message holds a text), the message takes the content's place, read-only in white, with "View
// all messages" (the session log) and "Hide messages" (clears the message, which brings the
// content back everywhere it is shown). The dock's own message box, until it shares the form
// screen's.
class DockFormMessage : public QWidget {
    Q_OBJECT
public:
    explicit DockFormMessage(QWidget *content, QWidget *parent = nullptr);

    [[nodiscard]] bool isShowingMessage() const;
    [[nodiscard]] QWidget *content() const { return m_content; }

private:
    void follow(const QString &message);

    QWidget *m_content;
    QWidget *m_messageBox;
    QLabel *m_text;
};
