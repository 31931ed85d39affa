#pragma once

#include "core/session/app_instance_source.h"

// The configured instances and application records of the local database. Each instance gets
// the application whose code equals its application code (any letter case) and the REST flavour
// of its REST type code (any letter case).
class LocalAppInstanceSource : public AppInstanceSource {
public:
    QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() override;
    QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() override;
};
