#include "ui/shell/main_window.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ZanDoro Pontum"));
    resize(1280, 800);
}
