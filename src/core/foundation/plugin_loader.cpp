#include "core/foundation/plugin_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Plugins {
namespace {

std::mutex &folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString &pluginFolder()
{
    static QString folder;
    return folder;
}

QString fileNameOf(const QString &name)
{
#if defined(Q_OS_WIN)
    return name + QStringLiteral(".dll");
#else
    return name + QStringLiteral(".so");
#endif
}

// Why a plugin file or its folder cannot be trusted; empty when it can.
QString untrusted(const QFileInfo &entry)
{
#ifdef Q_OS_UNIX
    const QString path = QDir::toNativeSeparators(entry.filePath());
    if (entry.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("%1 can be written by other users").arg(path);
    const uint owner = entry.ownerId();
    if (owner != uint(::getuid()) && owner != 0)
        return QStringLiteral("%1 belongs to another user").arg(path);
#else
    Q_UNUSED(entry);
#endif
    return {};
}

[[noreturn]] void fail(const QString &what, const QString &why)
{
    throw std::runtime_error((what + QStringLiteral(" could not be loaded: ") + why).toStdString());
}

} // namespace

void setFolder(const QString &folder)
{
    const std::lock_guard lock(folderMutex());
    pluginFolder() = folder;
}

QString folder()
{
    const std::lock_guard lock(folderMutex());
    return pluginFolder();
}

QObject &load(const QString &name, const QString &what)
{
    const QString from = folder();
    if (from.isEmpty())
        fail(what, QStringLiteral("no plugin folder is set"));
    // The real file and folder are judged, not a link that leads to them.
    const QFileInfo file(QFileInfo(QDir(from).filePath(fileNameOf(name))).canonicalFilePath());
    if (file.filePath().isEmpty() || !file.isFile())
        fail(what, QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(QDir(from).filePath(fileNameOf(name)))));
    for (const QFileInfo &entry : {QFileInfo(file.absolutePath()), file}) {
        if (const QString why = untrusted(entry); !why.isEmpty())
            fail(what, why);
    }
    // The loader is never unloaded: the plugin's root object lives until the process ends.
    QPluginLoader loader(file.filePath());
    QObject *root = loader.instance();
    if (!root)
        fail(what, loader.errorString());
    return *root;
}

} // namespace Plugins
