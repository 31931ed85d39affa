#pragma once

#include "core/form/form_screen_controller.h"

#include <functional>
#include <memory>

class FormHeaderBloc;
class QWidget;

// The entity form screen, made by the form area. Screens on the same floor as the form (the
// search result list and its form page) open forms through this maker instead of including the
// form screen, so the floors of the UI stay apart.
namespace FormScreens {

using Maker = std::function<QWidget *(std::shared_ptr<FormHeaderBloc>, FormScreenSetup)>;

// Answers the maker it replaced.
Maker setMaker(Maker maker);
// The form screen over the controller. Throws std::logic_error while no maker is installed.
[[nodiscard]] QWidget *make(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup);

} // namespace FormScreens
