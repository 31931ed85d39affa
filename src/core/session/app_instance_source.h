#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class ZandoroApplication;

// Where the configured instances and the application records come from (the local database in
// the app, a fake in tests). Failures are thrown and end the start-up tasks.
class AppInstanceSource {
public:
    virtual ~AppInstanceSource() = default;
    // Every configured instance, each with its application and REST flavour attached.
    virtual QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() = 0;
    // Every application record.
    virtual QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() = 0;
};

namespace session {

// Installs the source (not owned); answers the previous one.
AppInstanceSource *setAppInstanceSource(AppInstanceSource *source);
[[nodiscard]] AppInstanceSource *appInstanceSource();

// Loads the instances of installed applications into loadedAppInstanceList and answers it. Unless
// reload is true, a run that already holds applications answers the list it has. Without a
// source nothing is read.
QCoro::Task<std::optional<QList<std::shared_ptr<AppInstance>>>> setAppAndInstances(std::optional<bool> reload);

// Reads the application records again into allAplications, leaving the instances alone: a record
// edited since the start (its database type set) counts from then on. Without a source, or when
// the read fails, the list stays as it was.
QCoro::Task<void> reloadApplications();

// The start-up tasks of the main screen: copies the stored settings, loads instances and
// applications; answers whether any instance is configured.
QCoro::Task<bool> futureTasks();

} // namespace session
