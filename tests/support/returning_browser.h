#pragma once

#include "core/shell/url_opener.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

// A browser for OAuth sign-ins: sent to the provider's consent page, it goes straight back to the
// redirect address the page was given, with the code "c1" and the state it was given. It takes a
// self-signed certificate of the app's secure redirect server, as a user does who accepts it.
class ReturningBrowser : public UrlOpener {
public:
    bool returns = true; // false: the page opens and the user never comes back
    int opened = 0;
    int answered = 0; // the status the redirect server answered the return with

    bool openUrl(const QUrl &url) override
    {
        ++opened;
        if (!returns)
            return true;
        const QUrlQuery query(url);
        QUrl back(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        back.setQuery(QStringLiteral("code=c1&state=")
                      + QString::fromLatin1(QUrl::toPercentEncoding(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded))));
        m_nam.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = m_nam.get(QNetworkRequest(back));
        reply->ignoreSslErrors();
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
        });
        return true;
    }

private:
    QNetworkAccessManager m_nam;
};
