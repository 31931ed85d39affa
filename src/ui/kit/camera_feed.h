#pragma once

#include "core/device/barcode_reading.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

// A camera's live images. The camera itself lives in a plugin (src/plugins/camera), loaded when a
// scan page first opens: the multimedia libraries it needs would otherwise load, and cost, at
// every start.
class CameraFeed {
public:
    using FrameReceiver = std::function<void(const QImage &frame)>;

    virtual ~CameraFeed() = default;
    // The device's cameras, in the device's order; empty when there are none.
    virtual QList<CameraDescription> cameras() = 0;
    // Starts the camera at a low resolution without sound; frames arrive on the UI thread until
    // stop(). Answers false when the camera cannot be started.
    virtual bool start(int cameraIndex, FrameReceiver receiver) = 0;
    virtual void stop() = 0;
};

// What the camera plugin gives: a feed of the device's cameras.
class CameraPlugin {
public:
    virtual ~CameraPlugin() = default;
    [[nodiscard]] virtual std::unique_ptr<CameraFeed> makeFeed() const = 0;
};

#define PONTUM_CAMERA_PLUGIN_IID "org.pontum.CameraPlugin/1.0"
Q_DECLARE_INTERFACE(CameraPlugin, PONTUM_CAMERA_PLUGIN_IID)

// Where camera feeds come from: the camera plugin, or what a test installs.
namespace CameraFeeds {

using Maker = std::function<std::unique_ptr<CameraFeed>()>;

// Installs the maker (an empty one restores the camera plugin); answers the one it replaced.
Maker setMaker(Maker maker);
// A new feed; null when the camera plugin cannot be loaded.
[[nodiscard]] std::unique_ptr<CameraFeed> make();

} // namespace CameraFeeds
