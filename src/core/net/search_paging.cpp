#include "core/net/search_paging.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/session/page_size.h"
#include "core/session/settings_state.h"

#include <QRegularExpression>

namespace SearchPaging {

int pageSizeFor(const QString &typed)
{
    if (StringExtension::isNotNull(typed) && CommonUtils::isNumeric(typed)) {
        if (const auto n = CommonUtils::getInt(typed))
            if (const std::optional<int> size = PageSize::bounded(*n))
                return *size;
    }
    const int stored = SettingsState::instance().perPage;
    return PageSize::bounded(stored).value_or(10);
}

int pageSize()
{
    return pageSizeFor(SettingsState::instance().perPageText);
}

QString offsetMarker(std::optional<EntityType> kind)
{
    const backend::Profile &profile = backend::profile(kind);
    const QString name = QString::fromLatin1(profile.offsetParameter).trimmed();
    return profile.pageSizeInQueryText ? QLatin1Char('+') + name + QLatin1Char('+')
                                       : QLatin1Char('&') + name + QLatin1Char('=');
}

QString pageAddress(std::optional<EntityType> kind, const QString &address, int limit, int offset)
{
    const backend::Profile &profile = backend::profile(kind);
    const QString marker = offsetMarker(kind);
    const qsizetype at = address.indexOf(marker);
    const QString base = at < 0 ? address : address.left(at);
    if (profile.positionFromOne)
        return base + marker + QString::number(qMax(offset, 0) + 1) + QLatin1Char('+') +
               QString::fromLatin1(profile.pageSizeParameter).trimmed() + QLatin1Char('+') + QString::number(limit);
    return base + marker + QString::number(qMax(offset, 0));
}

namespace {

// "&" between parameters, nothing after an address that already ends in "?" or "&", "?" to start
// the query of an address that has none.
QString joiner(const QString &address)
{
    if (!address.contains(QLatin1Char('?')))
        return QStringLiteral("?");
    if (address.endsWith(QLatin1Char('?')) || address.endsWith(QLatin1Char('&')))
        return {};
    return QStringLiteral("&");
}

} // namespace

QString listPageAddress(std::optional<EntityType> kind, QString address, int limit, int offset)
{
    const backend::Profile &profile = backend::profile(kind);
    const QString size = QString::number(limit);
    const QString position = QString::number(qMax(offset, 0));
    const QString sizeName = QString::fromLatin1(profile.pageSizeParameter).trimmed();
    const QString offsetName = QString::fromLatin1(profile.offsetParameter);
    if (profile.pageSizeInQueryText) {
        const QString start = address.contains(QLatin1Char('?')) ? QStringLiteral("+") : QStringLiteral("?");
        // QuickBooks joins every word and number of its query with "+"; SOQL keeps a blank
        // between a keyword and its number.
        const QString gap = profile.positionFromOne ? QStringLiteral("+") : QStringLiteral(" ");
        return address + start + sizeName + gap + size + QLatin1Char('+') + offsetName + gap + position;
    }
    // Oracle-style conditions ("?q=a=1;") may end in the ";" that joins them.
    if (QLatin1String(profile.pageSizeParameter) == QLatin1String("limit") && address.endsWith(QLatin1Char(';')))
        address.chop(1);
    return address + joiner(address) + sizeName + QLatin1Char('=') + size + QLatin1Char('&') + offsetName +
           QLatin1Char('=') + position;
}

QString boundedPageSize(std::optional<EntityType> kind, const QString &address, int limit)
{
    const backend::Profile &profile = backend::profile(kind);
    const QString name = QRegularExpression::escape(QString::fromLatin1(profile.pageSizeParameter).trimmed());
    // A query parameter ("$top=", also written "%24top="), or a word of the query text followed
    // by its number ("LIMIT 10", "MAXRESULTS+10"). The number is taken with whatever spelling a
    // server may still read as one: a sign ("+5000000", "%2B5000000", "-1"), blanks, leading zeros.
    // Only a size written plainly and within the bound stays; any other is the page's own size.
    const QString spelled = QStringLiteral("((?:[-+ ]|%2[0bBdD])*\\d+)");
    const QString pattern = profile.pageSizeInQueryText
        ? QStringLiteral("(\\b%1(?:\\+|%20| )+)").arg(name) + spelled
        : QStringLiteral("((?:^|[?&])(?:%1|%2)=)").arg(name, QString(name).replace(QStringLiteral("\\$"), QStringLiteral("%24")))
            + spelled;
    const QRegularExpression sizes(pattern, QRegularExpression::CaseInsensitiveOption);
    QString bounded;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : sizes.globalMatch(address)) {
        bool ok = false;
        const QString written = m.captured(2);
        const qint64 asked = written.toLongLong(&ok);
        if (ok && PageSize::bounded(asked) == asked && written == QString::number(asked))
            continue;
        bounded += address.mid(from, m.capturedStart(2) - from) + QString::number(limit);
        from = m.capturedEnd(2);
    }
    return from == 0 ? address : bounded + address.mid(from);
}

std::optional<int> offsetInAddress(std::optional<EntityType> kind, const QString &address)
{
    const QString marker = offsetMarker(kind);
    const qsizetype at = address.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + marker.size();
    qsizetype digits = end;
    while (digits < address.size() && address.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const int number = address.mid(end, digits - end).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return backend::profile(kind).positionFromOne ? qMax(number - 1, 0) : number;
}

} // namespace SearchPaging
