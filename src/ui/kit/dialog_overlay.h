#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <memory>

// How an open dialog ended, shared between the dialog and whoever awaits it, so the awaiting
// side survives the dialog's deletion.
struct DialogOutcome {
    bool done = false;
    QVariant value; // invalid: closed without a value
    std::coroutine_handle<> waiter;
};

// co_await-able: resumes (from the event loop, never inside the closing call) with the value
// the dialog was closed with.
class DialogAwaiter {
public:
    explicit DialogAwaiter(std::shared_ptr<DialogOutcome> outcome) : m_outcome(std::move(outcome)) {}
    [[nodiscard]] bool await_ready() const noexcept { return m_outcome->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_outcome->waiter = handle; }
    [[nodiscard]] QVariant await_resume() const { return m_outcome->value; }

private:
    std::shared_ptr<DialogOutcome> m_outcome;
};

// A modal dialog laid over a window (or over the area of a navigator): a dimming barrier that
// takes every click meant for what lies beneath, and the dialog's panel centred on it. Dialogs
// opened while another is shown stack above it. The back action (Escape) closes the top dialog
// without a value; a click on the barrier does so only for dismissible dialogs.
class DialogOverlay : public QWidget {
    Q_OBJECT
public:
    // The overlay covers host and deletes itself once finished.
    DialogOverlay(QWidget *host, bool barrierDismissible);
    ~DialogOverlay() override;

    // The panel is centred and kept within the host; the overlay takes ownership.
    void setPanel(QWidget *panel);
    [[nodiscard]] QWidget *panel() const { return m_panel; }

    // Closes this dialog (only this one) with value; later calls do nothing.
    void finish(const QVariant &value = {});
    [[nodiscard]] bool isFinished() const { return m_outcome->done; }
    [[nodiscard]] DialogAwaiter result() const { return DialogAwaiter(m_outcome); }

    // The dialog that holds w, or null.
    [[nodiscard]] static DialogOverlay *of(const QWidget *w);
    // The open dialogs over host, bottom first.
    [[nodiscard]] static QList<DialogOverlay *> openOn(const QWidget *host);
    // The host for a dialog on the root: the window of context.
    [[nodiscard]] static QWidget *rootHost(QObject *context);
    // The host for a dialog on the nearest navigator: the closest enclosing widget flagged as a
    // navigator, else the window.
    [[nodiscard]] static QWidget *nearestHost(QObject *context);

Q_SIGNALS:
    void finished(const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanel();

    QPointer<QWidget> m_host;
    QWidget *m_panel = nullptr;
    bool m_dismissible;
    std::shared_ptr<DialogOutcome> m_outcome;
};
