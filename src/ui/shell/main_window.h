#pragma once

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QMargins>
#include <QSize>

class ZanDoroMainApp;

// The one window of the application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    [[nodiscard]] ZanDoroMainApp *root() const { return m_root; }

    // The size the window opens at: 1280 x 800 where the screen has room for it, else what the
    // available area leaves once the window's frame is counted (a phone, a small laptop screen);
    // never taller or wider than that area.
    [[nodiscard]] static QSize startSize(const QSize &available, const QMargins &frame);

protected:
    void showEvent(QShowEvent *event) override;
    // Closing with a form's unsaved changes asks first, as Back does; the window stays on No.
    void closeEvent(QCloseEvent *event) override;

private:
    void fitTheAvailableScreen();
    QCoro::Task<> closeIfAllowed();

    ZanDoroMainApp *m_root;
    QSize m_startSize;
    bool m_fitted = false;
    bool m_asking = false;       // the question is open: a second close waits for its answer
    bool m_mayClose = false;     // the user let the changes go

};
