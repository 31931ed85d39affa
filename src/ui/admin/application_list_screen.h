#pragma once

#include <QWidget>

class QVBoxLayout;
class ZandoroApplication;
class ZandoroApplicationService;

// The Applications screen: the installable applications, each with its Install, Uninstall or
// ViewOnly button, then "Reinitialize Application", "App Actions" and "How to create custom
// application". It is the first screen while no application with an instance is installed.
// Installing runs the installer behind a progress pop-up that shows its hints; a successful
// install opens the home page, where the new instances sign in.
class ApplicationListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationListScreen(QWidget *parent = nullptr);

    // Reads the applications again and rebuilds the list.
    void rebuild();

    // Registers the screen under its page name and gives the installer its progress pop-up.
    static void install();

private:
    [[nodiscard]] QWidget *buildList();
    [[nodiscard]] QWidget *applicationRow(const ZandoroApplication &application, const ZandoroApplicationService &service);
    void goBack();

    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
};
