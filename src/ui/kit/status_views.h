#pragma once

#include "core/shell/device_details.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <optional>

// Views that fill a screen, tab or dialog while its content is not there. Screens that wait for a
// result show, by the state of the wait: not started, ShowUnKnownStatus; waiting, a progress view;
// done, the content; anything else, the bare text "Default".

// A centred one-line status in the white header style.
class StatusText : public QLabel {
    Q_OBJECT
public:
    explicit StatusText(const QString &text, QWidget *parent = nullptr);
};

class ShowUnKnownStatus : public StatusText {
    Q_OBJECT
public:
    explicit ShowUnKnownStatus(QWidget *parent = nullptr);
};

class ShowErrorStatus : public StatusText {
    Q_OBJECT
public:
    // Only a missing message falls back to the default text; an empty one is shown as it is.
    explicit ShowErrorStatus(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);
    static QString defaultMessage();
};

class ShowAccessDeniedStatus : public StatusText {
    Q_OBJECT
public:
    explicit ShowAccessDeniedStatus(QWidget *parent = nullptr);
};

class ShowLargeMessage : public QWidget {
    Q_OBJECT
public:
    explicit ShowLargeMessage(std::optional<QString> message, QWidget *parent = nullptr);
};

// One line of text that fades out where it overflows.
class ShowText : public QWidget {
    Q_OBJECT
public:
    ShowText(QString text, std::optional<TextStyle> style = std::nullopt, std::optional<QColor> color = std::nullopt,
             QWidget *parent = nullptr);
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] const TextStyle &style() const { return m_style; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    TextStyle m_style;
};

// The progress view of the styled set: without a message a full-page card in the scheme's icon
// colour holding a spinner; with one, the message above a spinner.
class ShowCircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ShowCircularProgressIndicator(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);
};

// A page titled `title` on a random indexed colour, with a card saying new data is being prepared.
class ShowCircularProgressIndicatorWithScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ShowCircularProgressIndicatorWithScaffold(std::optional<QString> title, QWidget *parent = nullptr);
};

// A full-page card on a random indexed colour holding a spinner and the message.
class ShowCircularProgressIndicatorFullPageCard : public QWidget {
    Q_OBJECT
public:
    explicit ShowCircularProgressIndicatorFullPageCard(std::optional<QString> message, QWidget *parent = nullptr);
};

// A page titled "Loading..." on the scheme's header colour with a centred spinner.
class CircularProgressIndicatorWithScaffold : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressIndicatorWithScaffold(QWidget *parent = nullptr);
};

// The plain set used by the data grid, the gantt chart and the file tools: default text style.
namespace PlainStatus {

class ShowUnKnownStatus : public QLabel {
    Q_OBJECT
public:
    explicit ShowUnKnownStatus(QWidget *parent = nullptr);
};

class ShowErrorStatus : public QLabel {
    Q_OBJECT
public:
    explicit ShowErrorStatus(QWidget *parent = nullptr);
};

class ShowCircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ShowCircularProgressIndicator(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);
};

} // namespace PlainStatus
