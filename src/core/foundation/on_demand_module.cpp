/*
 * Looks for the library in each folder in turn and returns the first entry function that resolves;
 * if none does, the error thrown carries the last folder's reason.
 */
#include "core/foundation/on_demand_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <stdexcept>

namespace OnDemandModule {

QFunctionPointer open(const QString &file, const char *entry, const char *buildFolder, const char *what)
{
    QString why;
    const QStringList folders{QCoreApplication::applicationDirPath(), QString::fromUtf8(buildFolder)};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QLibrary module(QDir(folder).filePath(file));
        // QLibrary's destructor does not unload, so the pointer outlives `module`.
        if (const QFunctionPointer function = module.resolve(entry))
            return function;
        why = module.errorString();
    }
    throw std::runtime_error(std::string(what) + " could not be loaded: " + why.toStdString());
}

} // namespace OnDemandModule
