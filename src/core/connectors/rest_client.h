#pragma once

#include "core/connectors/rest_response.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

#include <chrono>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcRest)

// The one HTTP client of the connectors: every request to a business system goes through send().
// It sends credential headers only to the request's own credential origins (credential_gate.h),
// refuses header values that hold line breaks, keeps the platform's certificate checks, never stores or sends cookies on its own (the SAP
// write sequence handles them by hand), follows a redirect only to the same origin (headers carry
// credentials) and only for reads, applies a transfer timeout, and maps a failure to HttpError. A
// write (any method but GET, HEAD, OPTIONS) answered with a 3xx, or with a 2xx web page where JSON
// was asked, fails with HttpError: neither did what was asked. A write goes out once: nothing
// below the client sends it again, and when its answer is cut off after it was sent, it throws
// OutcomeUnknownError (the server may have made the change). Reads may be retried by the network
// stack. An answer larger than the request's `maxReplyBytes` fails instead of being read. Its log lines name the
// method, host and path only: never headers, query texts, bodies, tokens or cookies.
// Used on the UI thread only.
class RestClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};

    explicit RestClient(std::chrono::milliseconds timeout = kDefaultTimeout);
    ~RestClient();
    RestClient(const RestClient &) = delete;
    RestClient &operator=(const RestClient &) = delete;

    // The process-wide client the connectors share.
    static RestClient &shared();

    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

    // Any HTTP status completes normally (the callers judge it), but for the write answers above,
    // which throw HttpError with their status. A request that gets no HTTP reply (refused, timed
    // out, TLS failure, invalid address) throws HttpError with status 0.
    QCoro::Task<RawReply> send(RestRequest request);
    // Same, as the connectors' reply value.
    QCoro::Task<RestResponse> sendForResponse(RestRequest request);

private:
    std::chrono::milliseconds m_timeout;
};

// Decodes a reply body as strict UTF-8; malformed bytes throw HttpError.
[[nodiscard]] QString decodeUtf8Body(const QByteArray &body);
