#pragma once

#include <QWidget>

#include <optional>

class QStackedLayout;

// The home of the application frame: records the screen metrics, then shows the main screen
// controller.
class ScreenController : public QWidget {
    Q_OBJECT
public:
    explicit ScreenController(QWidget *parent = nullptr);

protected:
    // The metrics follow the window when it is resized.
    void resizeEvent(QResizeEvent *event) override;
};

// Runs the start-up tasks (stored settings, applications and instances) and shows the first
// screen: the application tabs with the home page when an instance is configured, else the
// Applications screen; a card saying nothing was found when the tasks fail.
class MainScreenController : public QWidget {
    Q_OBJECT
public:
    enum class Stage { notStarted, waiting, done };
    explicit MainScreenController(QWidget *parent = nullptr);

    [[nodiscard]] Stage stage() const { return m_stage; }
    [[nodiscard]] QWidget *current() const;

    // The first screen for the tasks' answer (absent: they failed).
    [[nodiscard]] static QWidget *getDashBoardWidget(std::optional<bool> hasInstances);

Q_SIGNALS:
    void firstScreenShown(QWidget *screen);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void show(QWidget *w);

    QStackedLayout *m_stack;
    Stage m_stage = Stage::notStarted;
};
