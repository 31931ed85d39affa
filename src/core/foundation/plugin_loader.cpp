#include "core/foundation/plugin_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Plugins {
namespace {

// As the system itself gives up on a path (ELOOP).
constexpr int kMostLinks = 40;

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

// Why a plugin file, a link on the way to it or a folder above either cannot be trusted; empty
// when it can. A folder others may write into is trusted only with its sticky bit (as /tmp):
// others can add entries there but cannot rename or replace ours. A link's own mode says nothing
// (it is always open to all); its owner and its folder decide who may point it elsewhere.
QString untrusted(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("%1 cannot be examined").arg(QDir::toNativeSeparators(path));
    const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX);
    if (!S_ISLNK(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
        return QStringLiteral("%1 can be written by other users").arg(QDir::toNativeSeparators(path));
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return QStringLiteral("%1 belongs to another user").arg(QDir::toNativeSeparators(path));
#else
    Q_UNUSED(path);
#endif
    return {};
}

bool isSameOrInside(const QString &folder, const QString &outer)
{
    return folder == outer || folder.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

// The plugin file and every folder above it up to the one that also holds the program: whoever may
// rename any of them could put another library where the plugin is looked for between the check and
// the load. Above the program's folder the program itself could be swapped, so nothing is gained.
QString whyUntrusted(const QString &file)
{
    if (const QString why = untrusted(file); !why.isEmpty())
        return why;
    const QString program = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    QDir folder = QFileInfo(file).absoluteDir();
    for (;;) {
        const QString path = folder.absolutePath();
        if (const QString why = untrusted(path); !why.isEmpty())
            return why;
        if ((!program.isEmpty() && isSameOrInside(program, path)) || folder.isRoot() || !folder.cdUp())
            return {};
    }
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
    const QString named = QDir(from).filePath(fileNameOf(name));
    const QFileInfo file(QFileInfo(named).canonicalFilePath());
    if (file.filePath().isEmpty() || !file.isFile())
        fail(what, QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(named)));
    // Each link that leads to the file, and the folders that hold it: whoever may change one could
    // point it at a library of theirs.
    QString step = QDir::cleanPath(QFileInfo(named).absoluteFilePath());
    for (int links = 0; QFileInfo(step).isSymLink(); ++links) {
        if (links == kMostLinks)
            fail(what, QStringLiteral("%1 leads through too many links").arg(QDir::toNativeSeparators(named)));
        if (const QString why = whyUntrusted(step); !why.isEmpty())
            fail(what, why);
        step = QDir::cleanPath(QFileInfo(step).symLinkTarget());
    }
    // Then the real file and its folders; the path judged is the one loaded, with every link on
    // the way resolved.
    if (const QString why = whyUntrusted(file.filePath()); !why.isEmpty())
        fail(what, why);
    // The loader is never unloaded: the plugin's root object lives until the process ends.
    QPluginLoader loader(file.filePath());
    QObject *root = loader.instance();
    if (!root)
        fail(what, loader.errorString());
    return *root;
}

} // namespace Plugins
