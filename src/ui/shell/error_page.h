#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QLabel;

// The page that replaces a part of the window whose construction failed: a spinner while the log
// file is written, then the explanation and the log file's path in red.
class ErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPage(QString reportText, QWidget *parent = nullptr);

    [[nodiscard]] bool isLogWritten() const { return m_done; }
    [[nodiscard]] std::optional<QString> logPath() const { return m_path; }
    [[nodiscard]] QString messageText() const;

Q_SIGNALS:
    void logWritten(const std::optional<QString> &path);

private:
    void writeLog();

    QString m_reportText;
    QStackedLayout *m_states;
    QLabel *m_message;
    bool m_done = false;
    std::optional<QString> m_path;
};
