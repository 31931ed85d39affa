#pragma once

#include <QFrame>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class WrapLayout;

// The panel of the window dock: one chip per pinned form, in pin order, or "No pinned windows".
// A chip's caption reopens its form on a new page (the chip stays); its clear button takes the form
// out of the dock. Every change of the pinned forms rebuilds every shown panel.
class AllOpenWindows : public QWidget {
    Q_OBJECT
public:
    // The dock flag is handed, unchanged, to every form reopened from here (false when absent).
    explicit AllOpenWindows(std::optional<bool> dockFlag = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] bool dockFlag() const { return m_dockFlag; }
    // The keys of the chips shown, in order.
    [[nodiscard]] QStringList chipKeys() const;
    // Reopens the pinned form of that key; answers whether a form was opened.
    bool reopenWindow(const QString &key);
    void removeWindow(const QString &key);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

private:
    void rebuild();
    QWidget *chip(const QString &key);

    bool m_dockFlag;
    WrapLayout *m_chips;
};

struct WindowDockOptions {
    // The result screen's bar (views, charts, saving); the dock shows it 400 wide and owns it.
    QWidget *resultBar = nullptr;
    std::optional<bool> dockFlag;
};

// The bottom bar of the home and search screens: an optional result bar beside the window panel,
// wrapping onto a second line where the width does not suffice, at most five font sizes high. While
// a form message is pending, the message box takes the window panel's place.
class WindowListBarDown : public QFrame {
    Q_OBJECT
public:
    using Options = WindowDockOptions;
    explicit WindowListBarDown(Options options = {}, QWidget *parent = nullptr);

    [[nodiscard]] bool dockFlag() const { return m_dockFlag; }
    [[nodiscard]] AllOpenWindows *windows() const { return m_windows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dockFlag;
    AllOpenWindows *m_windows;
};
