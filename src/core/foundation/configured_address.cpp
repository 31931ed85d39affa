#include "core/foundation/configured_address.h"

#include <QUrl>

namespace {

// The address without its query and fragment, as a server reads its origin and path.
QString originAndPath(const QString &text)
{
    return QUrl(text.trimmed(), QUrl::TolerantMode).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

} // namespace

ConfiguredAddress ConfiguredAddress::withQueryItem(const QString &name, const QString &value) const
{
    QString text = m_text;
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    QString tail;
    if (fragment >= 0) {
        tail = text.mid(fragment);
        text.truncate(fragment);
    }
    if (!text.contains(QLatin1Char('?')))
        text += QLatin1Char('?');
    else if (!text.endsWith(QLatin1Char('?')) && !text.endsWith(QLatin1Char('&')))
        text += QLatin1Char('&');
    // An OData system option keeps its "$" ("$top"), as servers read it.
    text += QString::fromLatin1(QUrl::toPercentEncoding(name, "$")) + QLatin1Char('=') +
            QString::fromLatin1(QUrl::toPercentEncoding(value));
    return ConfiguredAddress(text + tail);
}

std::optional<ConfiguredAddress> ConfiguredAddress::extendedBy(const Writer &writer) const
{
    QString written = writer(m_text);
    if (originAndPath(written) != originAndPath(m_text))
        return std::nullopt;
    return ConfiguredAddress(std::move(written));
}
