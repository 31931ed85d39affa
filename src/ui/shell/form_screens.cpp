#include "ui/shell/form_screens.h"

#include <stdexcept>
#include <utility>

namespace {

FormScreens::Maker &installedMaker()
{
    static FormScreens::Maker maker;
    return maker;
}

} // namespace

namespace FormScreens {

Maker setMaker(Maker maker)
{
    return std::exchange(installedMaker(), std::move(maker));
}

QWidget *make(std::shared_ptr<FormHeaderBloc> bloc, FormScreenSetup setup)
{
    if (!installedMaker())
        throw std::logic_error("no form screen is installed");
    return installedMaker()(std::move(bloc), std::move(setup));
}

} // namespace FormScreens
