#pragma once

#include "core/db/database.h"

#include <QString>

#include <functional>
#include <limits>
#include <vector>

// The rows of one query read a page at a time in the order of an integer key, each page starting
// after the last key of the one before (never by an offset), so that a long read can give the
// event loop a turn between pages. A caller that needs the pages to agree with each other holds
// the database meanwhile (a LongWrite), so that nothing is written in between.
class RowPages
{
public:
    // SELECT `columns` FROM `from` [WHERE `where`] ORDER BY `key`; `key` is an integer column of
    // the result's rows (named as the statement names it: "f.id"). `params` bind the where clause
    // from ?1 on.
    RowPages(QString columns, QString from, QString where, QString key, SqlParams params = {});

    // Hands the next page of at most `limit` rows to `take`, one by one (each its own copy, to
    // keep); false once the query has no more.
    bool readNext(Database &db, int limit, const std::function<void(Value &&row)> &take);
    // Appends the next page to `rows`.
    bool readNext(Database &db, std::vector<Value> &rows, int limit);

private:
    QString m_sql;
    SqlParams m_params;
    qint64 m_after = std::numeric_limits<qint64>::min();
    bool m_done = false;
};
