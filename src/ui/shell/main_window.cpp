#include "ui/shell/main_window.h"

#include "ui/shell/root_widget.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_root(nullptr)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ZanDoro Pontum"));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); // no upper bound on the window size
    resize(1280, 800);
    m_root = new ZanDoroMainApp(this);
    setCentralWidget(m_root);
}
