#include "core/db/keyset_pages.h"

namespace {

// Searches kept at once; a user pages through a few, so older ones are simply dropped.
constexpr size_t kKeptSearches = 32;

} // namespace

std::string KeysetPages::searchOf(const QString &quotedTable, const QStringList &conditions, const QStringList &order,
                                  int limit, const SqlParams &params)
{
    return (quotedTable + QLatin1Char('\n') + conditions.join(QStringLiteral(" AND ")) + QLatin1Char('\n')
            + order.join(QLatin1Char(',')) + QLatin1Char('\n') + QString::number(limit))
               .toStdString()
        + Value(params).dump();
}

std::optional<KeysetPages::Boundary> KeysetPages::startOf(const std::string &search, int page, qint64 changes,
                                                          bool ordered, bool ascending) const
{
    if (page <= 0)
        return std::nullopt;
    std::optional<Boundary> after = endOf(search, page - 1, changes);
    if (after && ordered && ascending && after->orderValue.is_null())
        return std::nullopt;
    return after;
}

KeysetPages::Seek KeysetPages::seekAfter(const Boundary &after, const QStringList &conditions, const QString &quotedKey,
                                         const std::optional<QString> &quotedOrder, bool ascending,
                                         const std::function<QString(const Value &)> &bind)
{
    Seek seek{conditions, {}};
    const QString keyMark = bind(Value(after.key));
    const QString compare = ascending ? QStringLiteral(" > ") : QStringLiteral(" < ");
    if (!quotedOrder) {
        seek.conditions << quotedKey + compare + keyMark;
    } else if (after.orderValue.is_null()) {
        seek.conditions << *quotedOrder + QStringLiteral(" IS NULL AND ") + quotedKey + compare + keyMark;
    } else {
        if (!ascending) {
            seek.nullTail = conditions;
            seek.nullTail << *quotedOrder + QStringLiteral(" IS NULL");
        }
        seek.conditions << QLatin1Char('(') + *quotedOrder + QStringLiteral(", ") + quotedKey + QLatin1Char(')') + compare
                + QLatin1Char('(') + bind(after.orderValue) + QStringLiteral(", ") + keyMark + QLatin1Char(')');
    }
    return seek;
}

void KeysetPages::rememberEnd(const std::string &search, int page, qint64 changes, const Value &lastRow,
                              const QString &keyColumn, const std::optional<QString> &orderColumn)
{
    const Value *keyValue = value::find(lastRow, toStd(keyColumn));
    if (!keyValue || !keyValue->is_number_integer())
        return;
    Boundary end{nullptr, keyValue->get<qint64>()};
    if (orderColumn) {
        const Value *orderValue = value::find(lastRow, toStd(*orderColumn));
        if (!orderValue)
            return;
        end.orderValue = *orderValue;
    }
    remember(search, page, changes, std::move(end));
}

std::optional<KeysetPages::Boundary> KeysetPages::endOf(const std::string &search, int page, qint64 changes) const
{
    const auto it = m_searches.find(search);
    if (it == m_searches.end() || it->second.changes != changes)
        return std::nullopt;
    const auto end = it->second.ends.find(page);
    if (end == it->second.ends.end())
        return std::nullopt;
    return end->second;
}

void KeysetPages::remember(const std::string &search, int page, qint64 changes, Boundary boundary)
{
    auto it = m_searches.find(search);
    if (it == m_searches.end()) {
        if (m_searches.size() >= kKeptSearches)
            m_searches.clear();
        it = m_searches.emplace(search, Search{changes, {}}).first;
    } else if (it->second.changes != changes) {
        it->second = Search{changes, {}};
    }
    it->second.ends[page] = std::move(boundary);
}
