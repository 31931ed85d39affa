#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/header_map.h"

#include <QMap>
#include <QString>

#include <optional>

class AppInstance;

// Header maps of REST and OData requests. Names are written exactly as back ends expect them,
// letter case included ("authorization" for the Oracle session, "Authorization" for SAP).
//
// The Oracle Cloud and SAP Cloud login maps live in the process-wide state and are updated in
// place (content type, CSRF entries); every builder answers a copy, so one request never sends
// the content type or CSRF value that a later request set. Header values are never logged.
namespace session {


struct RestHeaderOptions {
    // When given, its id, instance code, access token and authorisation type replace the ones below.
    const AppInstance *appInstance = nullptr;
    std::optional<AuthorizationType> authorizationType;
    std::optional<EntityType> entityType;
    std::optional<QString> instanceCode;
    // The stored JWT is found by instance id: two instances may share a code.
    std::optional<qint64> instanceId;
    std::optional<HrefLinkType> linkType;
};

// Headers of a JSON request. With useOracleCloudLogin (and a kind other than oracleCloudSimilar)
// the Oracle Cloud session map, built on first need; otherwise a new map with the content type
// and, when one is known, the instance's bearer or basic authorisation.
[[nodiscard]] HeaderMap getRESTHeaderForJson(bool useOracleCloudLogin, const RestHeaderOptions &options = {});

// Sets the content type of the Oracle Cloud session map for the link type: ADF actions take
// "application/vnd.oracle.adf.action+json", everything else "application/json".
void updateContentTypeAsPerLinkType(std::optional<HrefLinkType> linkType);

// The SAP Cloud session map with "x-csrf-token: fetch" for reads, or "X-CSRF-Token" set to the
// current token for writes. Both entries stay in the shared map once set; the copy answered
// leaves out an entry that has no value.
[[nodiscard]] HeaderMap getRESTHeaderForSAP(bool isPostOrPatch = false);

// Rebuilds the login map of an Oracle Cloud or SAP Cloud session from the active session of that
// kind. Without such a session, and for other kinds, nothing changes.
void setLoginMapData(EntityType type);

// "Basic " and the Base64 of "user:password" (UTF-8).
[[nodiscard]] QString basicCredentials(const QString &user, const QString &password);

} // namespace session
