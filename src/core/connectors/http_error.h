#pragma once

#include <chrono>

#include "core/foundation/value.h"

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

protected:
    // For failures that tell a person something plainer than the status line.
    HttpError(int status, const QString &text, const QString &host, const QString &what);

private:
    int m_status;
    QString m_text;
    QString m_host;
};

// A change the server refused (412 Precondition Failed) because the record is no longer the
// version the user loaded: someone else changed it since. Saving again would overwrite that
// change, so the user is told to reload first.
class StaleRecordError : public HttpError {
public:
    explicit StaleRecordError(const QString &host = {});
    static const QString message;
};

// A change that went out but whose answer never came whole (the connection closed or timed out
// after the request was sent): the server may have made it or not. Never reported as "not saved":
// the user is told to look before trying again, which could make the change twice.
class OutcomeUnknownError : public HttpError {
public:
    OutcomeUnknownError(const QString &why, const QString &host = {});
    static const QString message;
};

// A read cut off at its budget (its bytes, its rows or its deadline): the server was reached, and
// what it sent was not read on. A caller that answers every cut alike catches this one kind; the
// three below say which budget was passed.
class ReadCutOffError : public HttpError {
protected:
    ReadCutOffError(const QString &text, const QString &host);
};

// A read whose answer grew past the most the request allows: cut off as it arrived, never read
// whole. `cap` is that most, in bytes.
class ReplyTooLargeError : public ReadCutOffError {
public:
    ReplyTooLargeError(qint64 cap, const QString &host = {});
    [[nodiscard]] qint64 cap() const { return m_cap; }

private:
    qint64 m_cap;
};

// A read whose JSON page held more rows than its budget (ReadBudget::maxRecords): cut off at the
// row that passed it. `most` is that budget.
class ReplyTooManyRecordsError : public ReadCutOffError {
public:
    ReplyTooManyRecordsError(qint64 most, const QString &host = {});
    [[nodiscard]] qint64 most() const { return m_most; }

private:
    qint64 m_most;
};

// A read whose reply had not ended by its deadline (ReadBudget::deadline): cut off, whatever it
// had sent by then. `deadline` is that time.
class ReadDeadlineError : public ReadCutOffError {
public:
    ReadDeadlineError(std::chrono::milliseconds deadline, const QString &host = {});
    [[nodiscard]] std::chrono::milliseconds deadline() const { return m_deadline; }

private:
    std::chrono::milliseconds m_deadline;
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

// The JSON of a successful reply that must hold data: throws HttpError saying why when it is a web
// page (often a sign-in page), empty, or not JSON, as ensureSuccess does for a refused one.
// `what` names the data ("the list of values").
Value jsonOfData(const RestResponse &response, const QString &what, const QString &host = {});

// Throws StaleRecordError for a 412 reply to a change; any other reply passes.
const RestResponse &ensureNotStale(const RestResponse &response, const QString &host = {});
