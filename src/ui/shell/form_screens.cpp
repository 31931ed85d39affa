#include "ui/shell/form_screens.h"

#include "core/foundation/service_slot.h"

#include <utility>

namespace {

ServiceSlot<FormScreens::Maker> g_formScreenMaker("form screen");

} // namespace

namespace FormScreens {

Maker setMaker(Maker maker)
{
    return g_formScreenMaker.set(std::move(maker));
}

QWidget *make(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup)
{
    return g_formScreenMaker.require()(std::move(bloc), std::move(setup));
}

} // namespace FormScreens
