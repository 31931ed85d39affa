#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;

// The sender of one document's changes to its cloud back end: one request per entry of the
// document's changedData (save address -> changes), POST for a document in create mode, else PUT
// or PATCH as the instance's REST type says. Each answer sets the document's status and message
// (see BusinessErrors) and each entry is removed from changedData once it was sent, whatever the
// outcome. Updates carry the entity tag of the version the document holds, so a change never lands
// over someone else's newer one; a refusal for that reason (412) fails with a message saying the
// record must be reloaded, and the user's edits stay. After a saved update the document holds the
// new version's tag (from the reply, else read again), so saving again goes through.
//
// Made for one send and dropped: its coroutine runs on a copy, never on the object.
class FormHeaderRepositoryCloud {
public:
    FormHeaderRepositoryCloud(std::shared_ptr<AppInstance> appInstance, std::shared_ptr<FormHeader> formHeader);

    // Sends the document's changes; answers the empty text. A document without entity definition
    // is not sent.
    [[nodiscard]] QCoro::Task<QString> saveCloudEntityChangedData() const;

    // The address new records of the document's entity are posted to; absent when none can be
    // worked out.
    [[nodiscard]] static std::optional<QString> getFullUrl(const AppInstance *appInstance, const FormHeader &document);
    // The hosts a document of this instance may be sent to: the instance's host and the alternate
    // hosts its entity definitions use. Credentials go nowhere else.
    [[nodiscard]] static QStringList credentialOrigins(const AppInstance *appInstance, const FormHeader &document);
    // The entity tag the document was loaded with ("@odata.etag" or "__metadata"."etag" of its
    // record); absent when it carries none.
    [[nodiscard]] static std::optional<QString> loadedEntityTag(const FormHeader &document);
    // The document now holds the version with this tag: the next change sends it as If-Match.
    static void setEntityTag(FormHeader &document, const QString &tag);

    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<FormHeader> formHeader;
};

// Sends the document's changedData (see FormHeaderRepositoryCloud). Without an instance, the
// instance of the active session of the document's kind. Nothing is sent for an update without
// changes.
QCoro::Task<void> saveRestData(std::shared_ptr<AppInstance> appInstance, std::optional<QString> entityPath,
                               std::shared_ptr<FormHeader> document);
