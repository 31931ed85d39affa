#include "core/connectors/http_error.h"

#include "core/connectors/rest_response.h"

namespace {

constexpr qsizetype kBodyExcerpt = 300;

QString message(int status, const QString &text, const QString &host)
{
    QString out = status > 0 ? QStringLiteral("HTTP %1").arg(status) : QStringLiteral("Request failed");
    if (!host.isEmpty())
        out += QStringLiteral(" from %1").arg(host);
    if (!text.isEmpty())
        out += QStringLiteral(": ") + text;
    return out;
}

} // namespace

HttpError::HttpError(int status, const QString &text, const QString &host)
    : std::runtime_error(message(status, text, host).toStdString()), m_status(status), m_text(text), m_host(host)
{
}

HttpError::HttpError(int status, const QString &text, const QString &host, const QString &what)
    : std::runtime_error(what.toStdString()), m_status(status), m_text(text), m_host(host)
{
}

const QString StaleRecordError::message =
    QStringLiteral("This record was changed by someone else after you loaded it. "
                   "Reload it and make your change again.");

StaleRecordError::StaleRecordError(const QString &host) : HttpError(412, message, host, message) {}

const QString OutcomeUnknownError::message =
    QStringLiteral("The answer was cut off after the change was sent: the server may have saved it; "
                   "reopen the record to see.");

OutcomeUnknownError::OutcomeUnknownError(const QString &why, const QString &host)
    : HttpError(0, message, host, message + QStringLiteral(" (") + why + QLatin1Char(')'))
{
}

namespace {

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

ReadCutOffError::ReadCutOffError(const QString &text, const QString &host) : HttpError(0, text, host) {}

ReplyTooLargeError::ReplyTooLargeError(qint64 cap, const QString &host)
    : ReadCutOffError(QStringLiteral("The answer is larger than %1; it was not read").arg(sizeText(cap)), host), m_cap(cap)
{
}

ReplyTooManyRecordsError::ReplyTooManyRecordsError(qint64 most, const QString &host)
    : ReadCutOffError(QStringLiteral("The answer holds more than the %1 records one read takes; it was not read on").arg(most),
                      host),
      m_most(most)
{
}

ReadDeadlineError::ReadDeadlineError(std::chrono::milliseconds deadline, const QString &host)
    : ReadCutOffError(QStringLiteral("The answer had not ended within %1 s; the read was stopped")
                          .arg(QString::number(static_cast<double>(deadline.count()) / 1000.0)),
                      host),
      m_deadline(deadline)
{
}

HttpError HttpError::fromResponse(const RestResponse &response, const QString &host)
{
    QString text = response.body.trimmed();
    if (text.size() > kBodyExcerpt)
        text = text.left(kBodyExcerpt) + QStringLiteral("…");
    return HttpError(response.statusCode, text, host);
}

NotImplementedError::NotImplementedError(const QString &what)
    : std::logic_error(QStringLiteral("Not implemented: %1").arg(what).toStdString())
{
}

ConnectorError::ConnectorError(const QString &what) : std::runtime_error(what.toStdString()) {}

const RestResponse &ensureSuccess(const RestResponse &response, const QString &host)
{
    if (!response.isSuccess())
        throw HttpError::fromResponse(response, host);
    return response;
}

Value jsonOfData(const RestResponse &response, const QString &what, const QString &host)
{
    ensureSuccess(response, host);
    const auto type = response.headers.constFind(QStringLiteral("content-type"));
    const QString start = response.body.left(512).trimmed().toLower();
    if ((type != response.headers.cend() && (type->contains(QLatin1String("text/html"), Qt::CaseInsensitive)
                                             || type->contains(QLatin1String("xhtml"), Qt::CaseInsensitive)))
        || start.startsWith(QLatin1String("<!doctype html")) || start.startsWith(QLatin1String("<html")))
        throw HttpError(response.statusCode,
                        QStringLiteral("The server answered %1 with a web page (often a sign-in page) instead of data; "
                                       "sign in to the instance and try again")
                            .arg(what),
                        host);
    if (response.body.trimmed().isEmpty())
        throw HttpError(response.statusCode, QStringLiteral("The server answered %1 with an empty reply").arg(what), host);
    std::optional<Value> decoded = value::parse(response.body);
    if (!decoded)
        throw HttpError(response.statusCode, QStringLiteral("The server's answer to %1 is not JSON").arg(what), host);
    return std::move(*decoded);
}

const RestResponse &ensureNotStale(const RestResponse &response, const QString &host)
{
    if (response.statusCode == 412)
        throw StaleRecordError(host);
    return response;
}
