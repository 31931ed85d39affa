#pragma once

#include "core/device/barcode_reading.h"

#include <QImage>
#include <QList>

#include <functional>
#include <memory>

// A camera's live images. The camera itself lives in a module of its own, loaded when a scan page
// first opens: the multimedia libraries it needs would otherwise load, and cost, at every start.
// Header-only on purpose: the module and the app both see this one definition.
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

// Where camera feeds come from: the camera module, or what a test installs.
namespace CameraFeeds {

using Maker = std::function<std::unique_ptr<CameraFeed>()>;

// Installs the maker (an empty one restores the camera module); answers the one it replaced.
Maker setMaker(Maker maker);
// A new feed; null when the camera module cannot be loaded.
[[nodiscard]] std::unique_ptr<CameraFeed> make();

} // namespace CameraFeeds
