#pragma once

#include "core/connectors/rest_response.h"

#include <optional>

// What the token GET of a SAP OData change hands back: the CSRF token and the session cookies (both
// absent from a server without CSRF protection), and the entity tag when the GET read the record.
// Kept per change, so two changes in flight never mix their tokens.
struct SapCsrfExchange {
    std::optional<QByteArray> token;  // first "x-csrf-token" value, trimmed
    QList<QByteArray> cookies;        // the name=value pair of each "set-cookie", in order
    QList<QByteArray> entityTags;     // every "etag" value

    [[nodiscard]] static SapCsrfExchange fromReply(const RawReply &reply);
    // Whether a reply to a change refuses it for want of a valid token (403, "x-csrf-token: Required").
    [[nodiscard]] static bool asksForToken(const RawReply &reply);
    // Each cookie followed by ";" with nothing between them: "A=1;B=2;".
    [[nodiscard]] QByteArray cookieHeader() const;
};
