#pragma once

#include <QString>

class AppInstance;
class FormHeader;

namespace net {

// Where a record is deleted on its back end. For the kinds whose address is put together here
// (Dynamics, ServiceNow) it is also the record's full address from then on.
struct DeleteAddress {
    QString address;
    bool isBuiltHere = false;
};

// The delete address of `document` on `instance`, in the dialect of the document's kind: an
// Oracle record's full path or its entity address; host, prefix and path for Dynamics; host,
// prefix, table and sys_id for ServiceNow; the record's own (else its full) path for SAP,
// Salesforce and QuickBooks. A whole address already given (a Dynamics line's) is never prefixed
// again; an SAP link naming another host for the same service goes to the instance's own host.
// Throws std::runtime_error with the reason when the instance has no host, the record has no
// address or key, an SAP link leads into another service, or its kind is not deleted on a back end.
[[nodiscard]] DeleteAddress deleteAddress(const AppInstance &instance, const FormHeader &document);

} // namespace net
