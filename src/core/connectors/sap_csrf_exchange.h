#pragma once

#include "core/connectors/rest_response.h"

#include <optional>

// What the token GET of a SAP OData write hands back: the CSRF token, the session cookies and the
// record's entity tag. Kept per write sequence, so two writes in flight never mix their tokens.
struct SapCsrfExchange {
    std::optional<QByteArray> token;  // first "x-csrf-token" value, trimmed
    QList<QByteArray> cookies;        // the name=value pair of each "set-cookie", in order
    QList<QByteArray> entityTags;     // every "etag" value

    [[nodiscard]] static SapCsrfExchange fromReply(const RawReply &reply);
    // Each cookie followed by ";" with nothing between them: "A=1;B=2;".
    [[nodiscard]] QByteArray cookieHeader() const;
};
