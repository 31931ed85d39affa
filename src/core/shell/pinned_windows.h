#pragma once

#include "core/foundation/ordered_map.h"
#include "core/shell/form_navigation.h"

#include <QString>

#include <optional>

// The forms pinned to the window dock, kept in ScreenState in the order they were pinned. A pin
// takes its key from a sequence that only grows: the next number, "_" and the document's path
// ("3_purchaseOrders"), so a pin after a removal can never collide with a key still in the dock.
// The window count of the change notifiers is kept equal to the number of pinned forms; every pin
// and removal changes it, which is what every shown dock listens to. UI thread only.
namespace PinnedWindows {

// Pins the form and answers its key. A form without a document cannot be opened again and is not
// pinned (nothing).
std::optional<QString> pin(const GlobalStates::PinnedForm &form);
// Takes the form of that key out of the dock; answers whether it was there.
bool remove(const QString &key);

[[nodiscard]] const OrderedMap<QString, GlobalStates::PinnedForm> &all();
[[nodiscard]] std::optional<GlobalStates::PinnedForm> find(const QString &key);
[[nodiscard]] int count();
// The path a pin of that form is keyed by: the document's, else its definition's, else empty.
[[nodiscard]] QString pathOf(const GlobalStates::PinnedForm &form);
// What a dock chip reads for a key: its "_"-separated pieces capitalised ("3 Purchaseorders").
[[nodiscard]] QString caption(const QString &key);

} // namespace PinnedWindows
