/*
 * Writes and reads the offset in a page address, using the paging syntax of each entity kind.
 * pageAddress and offsetInAddress share offsetMarker, so an offset written for one kind must be
 * read back with the same kind.
 */
#include "core/search/search_paging.h"

namespace SearchPaging {
namespace {

bool pagesByODataSkip(std::optional<EntityType> kind)
{
    return kind == EntityType::sapHana || kind == EntityType::sapHanaCloud || kind == EntityType::sapHanaCloudSimilar ||
           kind == EntityType::msDynamics || kind == EntityType::msDynamicsBusiness;
}

} // namespace

QString offsetMarker(std::optional<EntityType> kind)
{
    if (pagesByODataSkip(kind))
        return QStringLiteral("&$skip=");
    if (kind == EntityType::serviceNow)
        return QStringLiteral("&sysparm_offset=");
    if (kind == EntityType::salesForce)
        return QStringLiteral("+OFFSET+");
    if (kind == EntityType::quickBooks)
        return QStringLiteral("+STARTPOSITION+");
    // Kinds not named above, and an absent kind, end up here.
    return QStringLiteral("&offset=");
}

QString pageAddress(std::optional<EntityType> kind, const QString &address, int limit, int offset)
{
    const QString marker = offsetMarker(kind);
    const qsizetype at = address.indexOf(marker);
    // Everything from the first marker on is dropped, so paging again replaces the old offset
    // instead of adding a second.
    const QString base = at < 0 ? address : address.left(at);
    // QuickBooks counts rows from 1: offset 20 with limit 10 gives
    // "+STARTPOSITION+21+MAXRESULTS+10". Other kinds ignore the limit here.
    if (kind == EntityType::quickBooks)
        return base + marker + QString::number(qMax(offset, 0) + 1) + QStringLiteral("+MAXRESULTS+") +
               QString::number(limit);
    return base + marker + QString::number(qMax(offset, 0));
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
    // toInt fails on no digits and on overflow, so both answer absent.
    bool ok = false;
    const int number = address.mid(end, digits - end).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return kind == EntityType::quickBooks ? qMax(number - 1, 0) : number;
}

} // namespace SearchPaging
