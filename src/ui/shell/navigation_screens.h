#pragma once

class QWidget;

// Registers the application tabs under their page name and installs the system browser as the
// opener of web addresses (unless one is installed already).
void registerNavigationScreens();

// A title-bar button that opens the side drawer over the window of the page it stands on.
[[nodiscard]] QWidget *drawerButton(QWidget *parent = nullptr);
