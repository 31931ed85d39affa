#pragma once

#include "core/shell/shell_services.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace uishell {
// An empty box unless flag holds; else a spinner (stroke 15, the scheme's header colour on white).
[[nodiscard]] QWidget *showProgressIndicator(bool flag);
} // namespace uishell

// The content of a bottom sheet: 200 high in `color`, a spinner when loading, the text, and a
// "Close Message" button unless hidden.
QWidget *bottomSheetContainer(const QColor &color, bool showLoading, const QString &text, bool hideCloseButton);

// A sheet laid over the bottom of a page. A modal sheet dims the page behind it and closes when
// the dimmed part is clicked or the navigator pops once.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    BottomSheet(QWidget *host, const SheetRequest &request);

    [[nodiscard]] bool isModal() const { return m_modal; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    void close();
    // The open modal sheet over host, if any.
    [[nodiscard]] static BottomSheet *openModalOn(QWidget *host);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    QWidget *m_host;
    QWidget *m_content;
    bool m_modal;
};

// A one-line notice at the bottom of a page that hides itself after its duration.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;
    SnackBar(QWidget *host, const QString &text, const QColor &color, int durationMs);

    [[nodiscard]] QString text() const;
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] int durationMs() const { return m_duration; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_host;
    QColor m_color;
    int m_duration;
};

// The window's side of ShellNotices: sheets and snack bars on the page that holds the context.
class NoticesService : public ShellNotices {
public:
    void showSheet(QObject *context, const SheetRequest &request) override;
    void showSnackBar(QObject *context, const QString &text, const QColor &color,
                      std::optional<int> durationMs) override;
    void setFallback(QWidget *window) { m_fallback = window; }

private:
    [[nodiscard]] QWidget *hostFor(QObject *context) const;
    QPointer<QWidget> m_fallback;
};
