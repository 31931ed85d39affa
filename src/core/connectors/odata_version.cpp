#include "core/connectors/odata_version.h"

#include "core/net/odata_reply.h"

#include <QHash>

namespace ODataVersion {

namespace {

QHash<QString, int> &known()
{
    static QHash<QString, int> versions;
    return versions;
}

QString rootKey(const QUrl &address)
{
    return ODataReply::serviceRoot(address).toString(QUrl::FullyEncoded);
}

std::optional<int> majorOf(const QString &header)
{
    const QString text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int major = text.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return major >= 4 ? 4 : 2;
}

} // namespace

std::optional<int> ofReply(const RestResponse &reply)
{
    if (const auto v4 = reply.headers.constFind(QStringLiteral("odata-version")); v4 != reply.headers.cend())
        if (const std::optional<int> major = majorOf(*v4))
            return major;
    if (const auto v2 = reply.headers.constFind(QStringLiteral("dataserviceversion")); v2 != reply.headers.cend())
        if (const std::optional<int> major = majorOf(*v2))
            return major;
    const std::optional<Value> body = value::parse(reply.body);
    if (!body || !body->is_object())
        return std::nullopt;
    if (body->contains("@odata.context"))
        return 4;
    if (const Value *d = value::find(*body, "d"); d && d->is_object())
        return 2;
    return std::nullopt;
}

void remember(const QUrl &address, const RestResponse &reply)
{
    if (const std::optional<int> version = ofReply(reply))
        known().insert(rootKey(address), *version);
}

void forgetAll() { known().clear(); }

QCoro::Task<int> ofService(std::shared_ptr<RestService> connector, RestAddress address)
{
    if (address.isAbsent())
        co_return 2;
    const QUrl url = address.toUrl();
    const QString key = rootKey(url);
    if (const auto found = known().constFind(key); found != known().cend())
        co_return *found;
    if (!connector)
        co_return 2;
    std::optional<RestResponse> reply;
    try {
        auto reading = connector->get(address.address()->serviceDocument(), ReadBudget::page());
        reply = co_await std::move(reading);
    } catch (const std::exception &) {
        // The query goes out in the older form; its own reply then says what went wrong.
        co_return 2;
    }
    if (!reply || !reply->isSuccess())
        co_return 2;
    const int version = ofReply(*reply).value_or(2);
    known().insert(key, version);
    co_return version;
}

} // namespace ODataVersion
