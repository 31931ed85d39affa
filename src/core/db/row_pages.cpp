#include "core/db/row_pages.h"

RowPages::RowPages(QString columns, QString from, QString where, QString key, SqlParams params)
    : m_params(std::move(params))
{
    const QString after = QStringLiteral("%1 > ?%2").arg(key).arg(m_params.size() + 1);
    m_sql = QStringLiteral("SELECT %1, %2 AS pontum_page_key FROM %3 WHERE %4 ORDER BY %2 LIMIT ?%5")
                .arg(columns, key, from, where.isEmpty() ? after : QStringLiteral("(%1) AND %2").arg(where, after))
                .arg(m_params.size() + 2);
}

bool RowPages::readNext(Database &db, std::vector<Value> &rows, int limit)
{
    return readNext(db, limit, [&rows](Value &&row) { rows.push_back(std::move(row)); });
}

bool RowPages::readNext(Database &db, int limit, const std::function<void(Value &&row)> &take)
{
    if (m_done)
        return false;
    Statement page(db, m_sql.toStdString());
    page.bindAll(m_params);
    const int afterIndex = static_cast<int>(m_params.size()) + 1;
    page.bindInt64(afterIndex, m_after);
    page.bindInt64(afterIndex + 1, limit);
    int read = 0;
    page.eachRow([&](const Value &row) {
        ++read;
        Value kept = row;
        if (const auto key = kept.find("pontum_page_key"); key != kept.end()) {
            if (key->is_number_integer())
                m_after = key->get<qint64>();
            kept.erase(key);
        }
        take(std::move(kept));
    });
    m_done = read < limit;
    return !m_done;
}
