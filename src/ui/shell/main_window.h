#pragma once

#include <QMainWindow>

class ZanDoroMainApp;

// The one window of the application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    [[nodiscard]] ZanDoroMainApp *root() const { return m_root; }

private:
    ZanDoroMainApp *m_root;
};
