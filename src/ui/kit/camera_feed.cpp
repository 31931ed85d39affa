#include "ui/kit/camera_feed.h"

#include "core/foundation/plugin_loader.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCameraFeed, "pontum.kit.camera", QtWarningMsg)

namespace CameraFeeds {
namespace {

Maker &installedMaker()
{
    static Maker maker;
    return maker;
}

} // namespace

Maker setMaker(Maker maker)
{
    return std::exchange(installedMaker(), std::move(maker));
}

std::unique_ptr<CameraFeed> make()
{
    if (installedMaker())
        return installedMaker()();
    static PluginSlot<CameraPlugin> camera(QStringLiteral("pontum.kit.camera"), QStringLiteral("The camera plugin"));
    try {
        return camera.get().makeFeed();
    } catch (const std::runtime_error &e) {
        qCWarning(lcCameraFeed) << e.what();
        return nullptr;
    }
}

} // namespace CameraFeeds
