#include "ui/kit/camera_feed.h"

#include "core/foundation/plugin_loader.h"
#include "core/foundation/service_slot.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCameraFeed, "pontum.kit.camera", QtWarningMsg)

namespace CameraFeeds {
namespace {

// The device's camera, through the plugin loaded on the first scan.
std::unique_ptr<CameraFeed> pluginFeed()
{
    static PluginSlot<CameraPlugin> camera(QStringLiteral("pontum_camera"), QStringLiteral("The camera plugin"));
    try {
        return camera.get().makeFeed();
    } catch (const std::runtime_error &e) {
        qCWarning(lcCameraFeed) << e.what();
        return nullptr;
    }
}

ServiceSlot<Maker> g_cameraFeedMaker("camera feed maker", &pluginFeed);

} // namespace

Maker setMaker(Maker maker)
{
    return g_cameraFeedMaker.set(maker ? std::move(maker) : Maker(&pluginFeed));
}

std::unique_ptr<CameraFeed> make()
{
    return g_cameraFeedMaker.require()();
}

} // namespace CameraFeeds
