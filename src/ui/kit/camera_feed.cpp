#include "ui/kit/camera_feed.h"

#include "kit/module_dir.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

namespace CameraFeeds {
namespace {

Maker &installedMaker()
{
    static Maker maker;
    return maker;
}

using MakeFeed = CameraFeed *(*)();

// The module beside the program first (an installed app), then where the build put it.
MakeFeed moduleEntry()
{
    static MakeFeed entry = [] {
        const QStringList folders{QCoreApplication::applicationDirPath(), QString::fromUtf8(pontumModuleDir)};
        for (const QString &folder : folders) {
            QLibrary module(QDir(folder).filePath(QStringLiteral("pontum_camera")));
            if (auto resolved = reinterpret_cast<MakeFeed>(module.resolve("pontum_make_camera_feed")))
                return resolved; // the library stays loaded for the life of the process
        }
        qWarning() << "The camera module could not be loaded.";
        return MakeFeed(nullptr);
    }();
    return entry;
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
    const MakeFeed entry = moduleEntry();
    return entry ? std::unique_ptr<CameraFeed>(entry()) : nullptr;
}

} // namespace CameraFeeds
