#include "ui/shell/form_screens.h"

#include "core/foundation/service_slot.h"

#include <utility>

namespace {

ServiceSlot<FormScreens::Maker> &installedMaker()
{
    static ServiceSlot<FormScreens::Maker> maker;
    return maker;
}

} // namespace

namespace FormScreens {

Maker setMaker(Maker maker)
{
    return installedMaker().set(std::move(maker));
}

QWidget *make(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup)
{
    return installedMaker().require("form screen")(std::move(bloc), std::move(setup));
}

} // namespace FormScreens
