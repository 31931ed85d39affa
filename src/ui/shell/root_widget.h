#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Navigator;
class ThemeController;

// A part of the window that can be rebuilt from scratch: restart discards the whole subtree under
// a new key and builds it again, so every state below is lost and the theme is read afresh.
class RestartWidget : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    explicit RestartWidget(Builder builder, QWidget *parent = nullptr);

    // Rebuilds below the nearest RestartWidget above context; answers whether one was found.
    static bool restartApp(QObject *context);
    void restart();
    [[nodiscard]] quint64 key() const { return m_key; }
    [[nodiscard]] QWidget *child() const { return m_child; }

Q_SIGNALS:
    void restarted();

private:
    void build();

    Builder m_builder;
    quint64 m_key;
    QPointer<QWidget> m_child;
};

// The themed application frame: reads the scheme from the preferences, applies its theme and
// shows the screen controller on a fresh navigator. Made anew at every restart.
class ApplicationFrame : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationFrame(QWidget *parent = nullptr);
    ~ApplicationFrame() override;

    [[nodiscard]] ThemeController *themeController() const { return m_controller; }
    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    // The title of the application frame.
    [[nodiscard]] static QString appTitle() { return QStringLiteral("Pontum"); }
    // Installs the window's services: navigation and notices (which act on the frame shown at
    // the time), dialogs, pickers and the actions of screen titles. The composition calls it.
    static void installServices();

private:
    ThemeController *m_controller;
    Navigator *m_navigator;
};

// The root of the window: a RestartWidget around the themed frame.
class ZanDoroMainApp : public QWidget {
    Q_OBJECT
public:
    explicit ZanDoroMainApp(QWidget *parent = nullptr);
    [[nodiscard]] RestartWidget *restartWidget() const { return m_restart; }
    [[nodiscard]] ApplicationFrame *frame() const;

private:
    RestartWidget *m_restart;
};
