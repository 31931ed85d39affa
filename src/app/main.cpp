#include "ui/shell/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pontum"));
    QApplication::setOrganizationName(QStringLiteral("ZanDoro"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
