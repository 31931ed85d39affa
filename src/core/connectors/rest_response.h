#pragma once

#include "core/foundation/header_map.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

using RawHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP request as a connector prepares it. Header names compare without regard to case, as
// HTTP does: setting "X-CSRF-Token" replaces an earlier "x-csrf-token".
struct RestRequest {
    QByteArray method = "GET";
    QUrl url;
    RawHeaderList headers;
    std::optional<QByteArray> body;  // absent: the request has no body at all
    // The hosts (as instances hold them) whose credentials this request carries. Credential
    // headers go out only when the address is on one of them; with none they never go out.
    QStringList credentialOrigins;
    // The largest answer read; a larger one fails the request instead of filling memory.
    static constexpr qint64 kDefaultMaxReplyBytes = 256LL * 1024 * 1024;
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    // The time the request may take in all, from being sent to its last byte: a reply that has
    // not ended by then is cut off and fails (ReadDeadlineError). Absent: only the client's
    // transfer timeout, which each arriving byte restarts. Every read has one (ReadBudget).
    std::optional<std::chrono::milliseconds> deadline;
    // The most rows a JSON page of the reply may hold (RowTally): counted as the reply arrives,
    // and one past it is cut off at that row and fails (ReplyTooManyRecordsError). Absent: not
    // counted.
    std::optional<qint64> maxRecords;

    void setHeader(const QByteArray &name, const QByteArray &value);
    void setHeader(const QString &name, const QString &value);
    void removeHeader(const QByteArray &name);
    void addHeaders(const HeaderMap &map);
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

// What one read may take in all: the largest reply it reads, the most rows a page of it holds
// and the time from its request to its last byte. A reply past any is cut off as it arrives and
// the read fails saying which (ReplyTooLargeError, ReplyTooManyRecordsError, ReadDeadlineError):
// a page of 120,000 rows is refused at its 100,001st, before the rest of it comes in or any of it
// is parsed; a reply that drips a byte now and then ends at the deadline, however often its bytes
// restart the transfer timeout. Every read names its budget (RestService::get takes one): there
// is no read without.
struct ReadBudget {
    static constexpr qint64 kPageRecords = 100'000;

    qint64 maxBytes = 0;
    std::chrono::milliseconds deadline{0};
    // Absent for a file, which is no page of rows.
    std::optional<qint64> maxRecords;

    // A page of a list, one record, a service document, a picker's page: 64 MiB and 100,000 rows
    // within 2 minutes.
    [[nodiscard]] static constexpr ReadBudget page()
    {
        return {64LL * 1024 * 1024, std::chrono::minutes(2), kPageRecords};
    }
    // A file a record's link downloads: the largest answer read at all within 10 minutes.
    [[nodiscard]] static constexpr ReadBudget download()
    {
        return {RestRequest::kDefaultMaxReplyBytes, std::chrono::minutes(10), std::nullopt};
    }
};

// A reply as it came off the wire: every header line kept (repeated Set-Cookie included).
struct RawReply {
    int statusCode = 0;
    RawHeaderList headers;  // names lower-cased
    QByteArray body;

    [[nodiscard]] QList<QByteArray> headerValues(const QByteArray &lowerName) const;
    // Header name -> every value in arrival order.
    [[nodiscard]] QMap<QString, QStringList> headerLists() const;
};

// What a connector completes with: the status, the body as text and the headers with lower-case
// names, one value each (repeated headers joined with ", ").
struct RestResponse {
    int statusCode = 0;
    QString body;
    QMap<QString, QString> headers;
    // The body exactly as received (a download is written from it, never from the text).
    QByteArray bytes;

    [[nodiscard]] bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
    [[nodiscard]] static RestResponse fromRaw(const RawReply &raw);
};
