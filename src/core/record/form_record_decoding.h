#pragma once

#include "core/record/record_load_kind.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class AppInstance;
class EntityDefinition;
class FormHeader;
class FormSession;

// A record that could not be loaded. The text tells the user why (a status text, "no record", a
// reply that is no record); it never holds request headers or credentials.
class RecordLoadError : public std::runtime_error {
public:
    explicit RecordLoadError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Turning an accepted reply into the loaded document: its record, name, headers, status and title,
// then its tabs and child forms, the lists of values of its fields and the working copies of its
// form fields.
namespace FormRecordDecoding {

// The record of a reply body as the document's kind keeps it: SAP OData V2 under "d" (a
// "d"."results" list gives its first record), V4 and Dynamics collections under "value",
// ServiceNow under "result", Salesforce queries under "records", QuickBooks queries under
// "QueryResponse"; the body itself otherwise. A JSON array stands for its first record. Throws
// RecordLoadError for a body that is not JSON or holds no record (empty lists included).
[[nodiscard]] Value recordOf(const QString &body, const EntityDefinition &definition);

// The name of an Oracle-style record: the "name" of the last "self" element of its "links".
[[nodiscard]] std::optional<QString> entityNameForOracle(const Value &formData);
// The name of a SAP record: the definition's entity name, else "__metadata"."type".
[[nodiscard]] std::optional<QString> entityNameForSap(const EntityDefinition &definition, const Value &formData);

// Working copies of the definition's form fields holding the loaded values. Kept as they are when
// the document already has them all and the event is no copy. A copy empties the fields marked
// not copied, a copy to a new record every defined field the record holds (in the fields and in
// formData). Read-only markers of "dataDefinition" make the form or single fields read-only.
void updateFormFields(FormHeader &document, RecordLoadKind loadKind);

// The lists of values of the document's fields: each defined field without a select path code,
// one after the other; for a definition without form fields, every key of the record, started
// without waiting. A list that cannot be read (refused, failed) leaves its field without choices:
// the document still opens, and its status message names the fields whose choices are missing.
QCoro::Task<void> getAndSetLovValues(std::shared_ptr<FormHeader> document, std::shared_ptr<AppInstance> instance);

// The list of values of one field name, looked up once: only names that have a list, and only when
// no filled list is cached. A list that arrived meanwhile stays.
QCoro::Task<void> lookUpLovValue(QString fieldName, std::shared_ptr<AppInstance> instance,
                                 std::shared_ptr<EntityDefinition> definition);
// The same, with a failure only logged.
QCoro::Task<void> lookUpLovValueOrWarn(QString fieldName, std::shared_ptr<AppInstance> instance,
                                       std::shared_ptr<EntityDefinition> definition);

// Fills the document from an accepted reply and answers the entity tag of the version read (the
// ETag header, else the record's "@odata.etag" or "__metadata"."etag"). The document must have an
// entity definition. Throws when the reply holds no record or a later step fails; the status is
// loaded only once the record was taken.
QCoro::Task<std::optional<QString>> fetchCloudEntityDetailsForSuccess(std::shared_ptr<FormSession> session,
                                                                      std::shared_ptr<FormHeader> document,
                                                                      QMap<QString, QString> headers, QString body,
                                                                      RecordLoadKind loadKind,
                                                                      std::shared_ptr<AppInstance> instance);

} // namespace FormRecordDecoding
