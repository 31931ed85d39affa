#pragma once

#include "core/foundation/form_action.h"

#include <QColor>
#include <QToolButton>

class FormScreenController;
class QMenu;

// The header action menu of an entity form screen: copy, create new, save and delete where the
// form allows them, and always pin, export, print and share. Choosing an entry runs the screen's
// header action dispatcher.
class FormMenu : public QToolButton {
    Q_OBJECT
public:
    FormMenu(FormScreenController &screen, const QColor &buttonColor, QWidget *parent = nullptr);

    // The menu as it would open now (its entries follow the form's current edit rule).
    [[nodiscard]] QMenu *buildMenu();
    // Runs the dispatcher for an entry, as choosing it from the menu does.
    void choose(FormAction action);

private:
    FormScreenController &m_screen;
};
