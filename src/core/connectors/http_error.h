#pragma once

#include <QString>

#include <stdexcept>

struct RestResponse;

// A request that failed: no connection, a timeout, an unreadable reply (status 0), or a reply whose
// status a caller judged a failure. The text names the failure for a person; it never holds
// request headers, so no token or cookie can leak through it.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const QString &text, const QString &host = {});

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QString host() const { return m_host; }

    // For callers that accept only 2xx: the reply's status and a short excerpt of its body.
    [[nodiscard]] static HttpError fromResponse(const RestResponse &response, const QString &host = {});

private:
    int m_status;
    QString m_text;
    QString m_host;
};

// An operation a connector does not offer for its back end; raised before anything is sent.
class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const QString &what);
};

// A connector call that cannot start: no address, no payload, no OAuth client where one is needed.
class ConnectorError : public std::runtime_error {
public:
    explicit ConnectorError(const QString &what);
};

// Accepts only a 2xx reply; throws HttpError otherwise.
const RestResponse &ensureSuccess(const RestResponse &response, const QString &host = {});
