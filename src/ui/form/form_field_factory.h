#pragma once

#include "core/form/form_screen_cards.h"

class QWidget;

// The widgets of one field card.
namespace FormFieldFactory {

// The field control of a card. The form's field controls are wired in here; until they are, a card
// shows its label beside (wide screens) or above its value in a read-only line.
[[nodiscard]] QWidget *makeControl(const FieldCard &card, QWidget *parent = nullptr);
// A card's links as a column (or a wrap) of buttons; as plain text where no form controller is
// above the card (dialogs, search) to act on them.
[[nodiscard]] QWidget *makeLinks(const FieldCard &card, bool asButtons, bool wrap, QWidget *parent = nullptr);
// "key :  value" on a page without form.
[[nodiscard]] QWidget *makePlainText(const FieldCard &card, QWidget *parent = nullptr);

} // namespace FormFieldFactory
