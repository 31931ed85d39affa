#pragma once

#include "core/foundation/value.h"

#include <QObject>

#include <memory>

class AppInstance;
class FormHeader;
class MenuPath;

namespace GlobalStates {

// What a form pinned to the window dock keeps to be opened again.
struct PinnedForm {
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<AppInstance> instance;
};

// Reopens a pinned form: its document is shown as a table and opened through the form links with
// its path, definition and values, the screen's menu path and instance, and passThrough unchanged.
// A pinned form without a document opens nothing and answers false.
bool navigateToEntityForm(QObject *context, const PinnedForm &screen, const Value &passThrough = Value());

} // namespace GlobalStates
