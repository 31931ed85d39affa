/*
 * Passes web addresses to the installed opener and turns other text down. open parses the text,
 * checks it with isWebAddress and only then looks up the opener, logging a warning at whichever
 * step stops it. The product's own address is read separately from the environment and is not
 * checked there.
 */
#include "core/shell/url_opener.h"

#include "core/foundation/service_slot.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrlOpener, "pontum.shell.url")

namespace UrlOpeners {
namespace {

ServiceSlot<UrlOpener *> g_urlOpener("opener of web addresses");

} // namespace

UrlOpener *setOpener(UrlOpener *opener)
{
    return g_urlOpener.set(opener);
}

UrlOpener *opener()
{
    return g_urlOpener.get();
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A bare host name without a scheme parses as a relative URL and is turned down; so is a file
    // URL, whose scheme is not on the list.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool open(const QString &address)
{
    // StrictMode makes malformed text an invalid URL instead of letting Qt repair it; trimming
    // first keeps stray spaces around a setting from causing that.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url)) {
        qCWarning(lcUrlOpener) << "not a web address; not opened:" << address;
        return false;
    }
    UrlOpener *target = g_urlOpener.get();
    if (!target) {
        qCWarning(lcUrlOpener) << "no browser opener installed; cannot open" << url.toString();
        return false;
    }
    if (!target->openUrl(url)) {
        qCWarning(lcUrlOpener) << "the browser did not open" << url.toString();
        return false;
    }
    return true;
}

} // namespace UrlOpeners

namespace GlobalStates {

QString productWebAddress()
{
    const QString configured = qEnvironmentVariable("PONTUM_PRODUCT_WEB_URL").trimmed();
    return configured.isEmpty() ? QStringLiteral("https://www.zandoro.com") : configured;
}

} // namespace GlobalStates
