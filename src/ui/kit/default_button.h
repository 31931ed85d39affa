#pragma once

class QAbstractButton;
class QWidget;

// The main button of a form is its default, as in a desktop dialog: Enter or Return pressed in
// the form, where no control inside takes the key for itself (a text box passes it on, a list or
// a tile runs its own), presses the button. A hidden or disabled button is not pressed.
namespace DefaultButton {

void set(QWidget *form, QAbstractButton *button);

} // namespace DefaultButton
