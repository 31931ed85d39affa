#pragma once

#include "core/session/app_instance_source.h"

// The configured instances and application records of the local database. Each instance gets
// the application whose code equals its application code (any letter case) and the REST flavour
// of its REST type code (any letter case).
//
// Stored secrets open only with the secrets key, which lives in the platform's credential store.
// Asking that store takes long enough to hold up the first screen, which needs only the
// instances' names: with keyAfterFirstRead, the first read leaves secrets it cannot open yet
// empty (secretsLocked), and openLockedSecrets fills them in once the key is there.
class LocalAppInstanceSource : public AppInstanceSource {
public:
    explicit LocalAppInstanceSource(bool keyAfterFirstRead = false) : m_keyAfterFirstRead(keyAfterFirstRead) {}

    // Loads the key (when a location is set) and puts the stored secrets of the instances that
    // were read without it into those same instance objects. Instances whose secrets still do not
    // open stay locked.
    static QCoro::Task<void> openLockedSecrets(QList<std::shared_ptr<AppInstance>> instances);

    QCoro::Task<QList<std::shared_ptr<AppInstance>>> findExistingAppInstanceRecords() override;
    QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> allApplications() override;

private:
    bool m_keyAfterFirstRead;
};
