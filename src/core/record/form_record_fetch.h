#pragma once

#include "core/connectors/rest_response.h"
#include "core/record/record_load_kind.h"
#include "core/foundation/back_end_profile.h"
#include "core/foundation/enums.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;
class FormSession;

// Reading one record of a document from its back end: which instance is asked, which address is
// requested, which reply counts as a record, and what the document says when none came.
namespace FormRecordFetch {

// The road of a document's kind (its back-end profile's form road); each cloud road builds the
// record's address its own way, the local and other roads read no record here.
using Road = backend::FormRoad;

// The instance a record is read from: the document's own, else the only signed-in instance of the
// kind. Null when there is none, or when several of the kind are signed in and none is the
// document's own (which one holds the record cannot be known).
[[nodiscard]] std::shared_ptr<AppInstance> instanceFor(const std::shared_ptr<AppInstance> &own,
                                                       std::optional<EntityType> kind);

// The address requested on a road: the one the document holds (FormHeader::fullEntityPath, put
// there by the road that opened it, as the rule made it from a row's link), read as it was made.
// Without one, the address is made from the instance's configuration: the whole address the form
// was opened on from it (a form link, a configured path) where it is plain and on the instance's
// hosts, else the entity's address and the record's keys (Dynamics' key path, ServiceNow's
// sys_id, an Oracle-similar record's key predicate). Throws RecordLoadError when none can be made
// (always on the local and other roads).
[[nodiscard]] net::RequestAddress addressFor(Road road, const FormHeader &document, const AppInstance *instance);

// "(" key pairs ")" of an E-Business Suite record: each primary-key field the record holds as
// name "=" value "," (values percent-encoded); without primary-key fields the first of Rowid,
// rowid, Id, id the record holds, without a comma; "()" when none. Throws RecordLoadError for a
// definition without form fields.
[[nodiscard]] QString getPrimaryKeyStrForEbs(const FormHeader &document);

// Why a reply is no record: absent for a 2xx reply that is no web page; otherwise the text the user
// is shown (the status and what it means, or that nothing came back).
[[nodiscard]] std::optional<QString> refusalOf(const std::optional<RestResponse> &reply);

// What a load ended with: the document filled and the entity tag of the version read.
struct [[gnu::abi_tag("cxx11")]] Loaded {
    std::shared_ptr<FormHeader> document;
    std::optional<QString> entityTag;
};

// One load on one road: picks the instance (the given one, else instanceFor), requests the address,
// accepts only a record and decodes it. A failure marks the document loadingFailed with the reason
// as its status message, is logged, and is thrown as RecordLoadError, so an empty form is never
// taken for a loaded record.
QCoro::Task<Loaded> load(Road road, std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                         RecordLoadKind loadKind,
                         std::shared_ptr<AppInstance> instance);

// Marks the document as not loaded and throws RecordLoadError with the text.
[[noreturn]] void fail(FormHeader *document, const QString &text);

} // namespace FormRecordFetch
