#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/header_map.h"
#include "core/foundation/ordered_map.h"
#include "core/foundation/value.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>

class AppInstance;
class OAuthClient;
class UserSession;
class ZandoroApplication;

// The logged-in session of one back-end kind.
struct ActiveSession {
    QString username;
    QString password; // in memory only; never logged or stored
    std::shared_ptr<AppInstance> instance;
};

// The instances and who is logged in to them: sessions, tokens, login header maps, OAuth
// clients and the user details the servers sent. The only place credentials live in memory;
// nothing here is ever written to disk or to the log. Used on the UI thread only.
struct SessionState {
    std::optional<QList<std::shared_ptr<AppInstance>>> loadedAppInstanceList;
    std::optional<QList<std::shared_ptr<ZandoroApplication>>> allAplications;
    QList<std::shared_ptr<AppInstance>> activeSessions;
    std::map<std::optional<EntityType>, ActiveSession> activeSessionsMap;
    OrderedMap<QString, std::shared_ptr<UserSession>> userSessionMap;
    std::map<std::optional<qint64>, std::shared_ptr<OAuthClient>> oAuthValues;
    // JWT by instance id: instance codes are not unique, ids are.
    std::map<std::optional<qint64>, std::optional<QString>> jwsToken;
    HeaderMap oracleCloudLoginMapData;
    OrderedMap<QString, std::optional<QString>> sapCloudLoginMapData;
    std::optional<QString> currentCSRFToken;
    std::map<std::optional<QString>, Value> userDetailsFormServer;
    Value roleAccessForOracleCloudSimilar = Value::object();
    std::optional<bool> zandoroDisableClientSecurity;
    std::shared_ptr<AppInstance> defaultLocalInstanceValue; // read through defaultLocalInstance()
    // Instances (by id) signed out since their last sign-in. A screen left open may still hold
    // such an instance: its stored credentials go with no request until it signs in again.
    std::set<std::optional<qint64>> signedOutInstanceIds;
    // Ids handed out in this run (getNextUniqueId).
    QList<qint64> qvUniqueIds;
    std::optional<qint64> lastUniqueId; // survives the emptying of qvUniqueIds

    // The sessions of the run, made on first use.
    [[nodiscard]] static SessionState &instance();
    // Nobody logged in and nothing loaded, as in a new process (tests).
    static void reset();

    // A new id, counting up by one from the microsecond time stamp of the first call. Never
    // answers a value at or below one already handed out in this run, even after the remembered
    // list is emptied.
    static qint64 getNextUniqueId(std::optional<qint64> startingUniqueId = std::nullopt);
    // The instance used for local entities (id 999, code "local", name "Local", basic
    // authorisation, kind local), made on first use.
    [[nodiscard]] static std::shared_ptr<AppInstance> defaultLocalInstance();
    // The instance of an active session: with an instance code (and any session active) the
    // active instance of that code or none, whatever the kind; otherwise the instance stored for
    // the kind.
    // True when the instance of this id was signed out and has not signed in since.
    [[nodiscard]] bool signedOut(std::optional<qint64> instanceId) const { return signedOutInstanceIds.contains(instanceId); }
    [[nodiscard]] static std::shared_ptr<AppInstance> getAppInstance(std::optional<EntityType> entityType,
                                                                     const std::optional<QString> &instanceCode = std::nullopt);
};
