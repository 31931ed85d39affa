/*
 * Builds the SELECT statements that read menu_path from conditions kept as small trees of
 * operator, column, values and sub-conditions. The factories only record what is asked; SQL text
 * appears when statement() walks the conditions in the order they were added and calls toSql on
 * each. One parameter list is handed through the whole walk, so a value's ?N depends on how many
 * values were bound before it. Column names come from a fixed table and values go into the list,
 * so no caller's text enters the SQL.
 */
#include "core/metadata/menu_path_query.h"

#include <utility>

namespace {

QString menuColumnName(MenuPathQuery::Column column)
{
    using Column = MenuPathQuery::Column;
    // Without a default label the compiler can warn when a new Column has no name here; the return
    // after the switch answers only for a value outside the enum.
    switch (column) {
    case Column::id: return QStringLiteral("id");
    case Column::type: return QStringLiteral("type");
    case Column::label: return QStringLiteral("label");
    case Column::description: return QStringLiteral("description");
    case Column::moduleName: return QStringLiteral("module_name");
    case Column::moduleApi: return QStringLiteral("module_api");
    case Column::pathUrl: return QStringLiteral("path_url");
    case Column::parentPathUrl: return QStringLiteral("parent_path_url");
    case Column::pathCode: return QStringLiteral("path_code");
    case Column::parentPathCode: return QStringLiteral("parent_path_code");
    case Column::applicationCode: return QStringLiteral("application_code");
    case Column::defaultTrnx: return QStringLiteral("default_trnx");
    case Column::postUrl: return QStringLiteral("post_url");
    case Column::sequence: return QStringLiteral("sequence");
    case Column::navigationGroup: return QStringLiteral("navigation_group");
    }
    return QStringLiteral("id");
}

// Appends first and counts afterwards, because SQLite numbers parameters from 1: with two values
// already in params, the next one lands at index 2 and is written as ?3. The mark must go into the
// same statement that params is bound to.
QString bindMenuValue(SqlParams &params, Value value)
{
    params.push_back(std::move(value));
    return QStringLiteral("?%1").arg(params.size());
}

} // namespace

MenuPathQuery::Condition MenuPathQuery::Condition::withValue(Op op, Column column, Value value)
{
    Condition c(op, column);
    c.m_values.push_back(std::move(value));
    return c;
}

MenuPathQuery::Condition MenuPathQuery::Condition::equals(Column column, Value value)
{
    return withValue(Op::equals, column, std::move(value));
}

// Uses IS NOT rather than <>, so a row whose column is null is kept when the value is not null.
MenuPathQuery::Condition MenuPathQuery::Condition::isNot(Column column, Value value)
{
    return withValue(Op::isNot, column, std::move(value));
}

MenuPathQuery::Condition MenuPathQuery::Condition::isNull(Column column) { return Condition(Op::isNull, column); }

// Becomes one equality per value, joined by OR. An empty list gives an empty anyOf, which matches
// no row, and a null among the values adds a term that never holds.
MenuPathQuery::Condition MenuPathQuery::Condition::isAnyOf(Column column, const std::vector<Value> &values)
{
    std::vector<Condition> each;
    for (const Value &value : values)
        each.push_back(equals(column, value));
    return anyOf(std::move(each));
}

MenuPathQuery::Condition MenuPathQuery::Condition::like(Column column, Value pattern)
{
    return withValue(Op::like, column, std::move(pattern));
}

MenuPathQuery::Condition MenuPathQuery::Condition::likeEscaped(Column column, Value pattern)
{
    return withValue(Op::likeEscaped, column, std::move(pattern));
}

MenuPathQuery::Condition MenuPathQuery::Condition::sameAs(Column column, Column other)
{
    Condition c(Op::sameAs, column);
    c.m_other = other;
    return c;
}

MenuPathQuery::Condition MenuPathQuery::Condition::differsFrom(Column column, Column other)
{
    Condition c(Op::differsFrom, column);
    c.m_other = other;
    return c;
}

MenuPathQuery::Condition MenuPathQuery::Condition::distinctFrom(Column column, Column other)
{
    Condition c(Op::distinctFrom, column);
    c.m_other = other;
    return c;
}

// Texts are stored one by one as values, so each gets a parameter of its own in toSql.
MenuPathQuery::Condition MenuPathQuery::Condition::textNoneOf(Column column, const QStringList &texts)
{
    Condition c(Op::textNoneOf, column);
    for (const QString &text : texts)
        c.m_values.push_back(value::fromQString(text));
    return c;
}

// Column::type is recorded for completeness only; toSql writes the column name for this operator
// itself.
MenuPathQuery::Condition MenuPathQuery::Condition::kindOfApplication(Value applicationCode)
{
    Condition c(Op::kindOfApplication, Column::type);
    c.m_values.push_back(std::move(applicationCode));
    return c;
}

// Both halves are needed: "= 'null'" compares with the four-letter text and does not hold for a
// column that is really null.
MenuPathQuery::Condition MenuPathQuery::Condition::withoutDefaultTransaction()
{
    return anyOf({isNull(Column::defaultTrnx), equals(Column::defaultTrnx, Value("null"))});
}

// Column::id only fills the constructor's argument here and in allOf; for these two operators
// toSql reads nothing but the parts.
MenuPathQuery::Condition MenuPathQuery::Condition::anyOf(std::vector<Condition> conditions)
{
    Condition c(Op::anyOf, Column::id);
    c.m_parts = std::move(conditions);
    return c;
}

MenuPathQuery::Condition MenuPathQuery::Condition::allOf(std::vector<Condition> conditions)
{
    Condition c(Op::allOf, Column::id);
    c.m_parts = std::move(conditions);
    return c;
}

// Turns the condition into text and appends its values to params in the order their marks appear.
// Called on an empty params, anyOf of type equals a and path_code equals b gives "(type = ?1 OR
// path_code = ?2)"; had one value been bound before, the marks would be ?2 and ?3.
QString MenuPathQuery::Condition::toSql(SqlParams &params) const
{
    const QString column = menuColumnName(m_column);
    switch (m_op) {
    case Op::equals: return column + QStringLiteral(" = ") + bindMenuValue(params, m_values.front());
    case Op::isNot: return column + QStringLiteral(" IS NOT ") + bindMenuValue(params, m_values.front());
    case Op::isNull: return column + QStringLiteral(" IS NULL");
    case Op::like: return column + QStringLiteral(" LIKE ") + bindMenuValue(params, m_values.front());
    // The doubled backslash is C++ escaping; SQLite sees a single one, as ESCAPE demands exactly
    // one character.
    case Op::likeEscaped: return column + QStringLiteral(" LIKE ") + bindMenuValue(params, m_values.front()) + QStringLiteral(" ESCAPE '\\'");
    case Op::sameAs: return column + QStringLiteral(" = ") + menuColumnName(m_other);
    case Op::differsFrom: return column + QStringLiteral(" <> ") + menuColumnName(m_other);
    case Op::distinctFrom: return column + QStringLiteral(" IS NOT ") + menuColumnName(m_other);
    case Op::textNoneOf: {
        QStringList marks;
        for (const Value &text : m_values)
            marks << bindMenuValue(params, text);
        // The cast compares by text, so a stored number 5 is caught by the text "5". The null test
        // matters most for an empty list: SQLite takes NOT IN () as true even for null, and the
        // test keeps such rows out.
        return QStringLiteral("(%1 IS NOT NULL AND CAST(%1 AS TEXT) NOT IN (%2))").arg(column, marks.join(QStringLiteral(", ")));
    }
    case Op::kindOfApplication:
        // A code that is null or unknown makes the inner SELECT empty, and IN over an empty set
        // holds for no row.
        return QStringLiteral("type IN (SELECT type FROM zandoro_application WHERE code = ") + bindMenuValue(params, m_values.front())
            + QLatin1Char(')');
    case Op::anyOf:
    case Op::allOf: {
        // An empty group would leave "()", which is no valid expression, so it becomes the
        // constant that is neutral for its operator: 0 for OR, 1 for AND.
        if (m_parts.empty())
            return m_op == Op::anyOf ? QStringLiteral("0") : QStringLiteral("1");
        QStringList parts;
        for (const Condition &part : m_parts)
            parts << part.toSql(params);
        // The parentheses keep an OR group whole when statement() or an outer group joins it with
        // AND, which binds tighter.
        return QLatin1Char('(') + parts.join(m_op == Op::anyOf ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    }
    return QStringLiteral("0");
}

MenuPathQuery MenuPathQuery::byId(qint64 id) { return {Condition::equals(Column::id, Value(id))}; }

MenuPathQuery MenuPathQuery::byCode(const QString &pathCode)
{
    return {Condition::equals(Column::pathCode, value::fromQString(pathCode))};
}

MenuPathQuery MenuPathQuery::byUrl(const QString &pathUrl)
{
    return {Condition::equals(Column::pathUrl, value::fromQString(pathUrl))};
}

// The address test uses <>, so a row with a null path_url or parent_path_url is left out as well.
// It keeps a path that is its own parent from being listed as its own child.
MenuPathQuery MenuPathQuery::childrenOfParentCodes(Value parentCode, Value otherParentCode)
{
    return {Condition::differsFrom(Column::pathUrl, Column::parentPathUrl),
            Condition::anyOf({Condition::equals(Column::parentPathCode, std::move(parentCode)),
                              Condition::equals(Column::parentPathCode, std::move(otherParentCode))})};
}

MenuPathQuery &MenuPathQuery::where(Condition condition)
{
    m_conditions.push_back(std::move(condition));
    return *this;
}

MenuPathQuery &MenuPathQuery::orderBy(Column column)
{
    m_order.push_back(column);
    return *this;
}

// Builds the statement anew from the stored parts and changes none of them, so a query can be
// extended and asked again. Two conditions and one order column give "SELECT * FROM menu_path
// WHERE a AND b ORDER BY c ASC". Without conditions every row is selected; without orderBy SQLite
// promises no particular order.
MenuPathQuery::Statement MenuPathQuery::statement() const
{
    Statement statement{QStringLiteral("SELECT * FROM menu_path"), {}};
    QStringList terms;
    // Every condition writes into statement.params, so the marks run on from one condition to the
    // next and the list needs no renumbering when the terms are joined.
    for (const Condition &condition : m_conditions)
        terms << condition.toSql(statement.params);
    if (!terms.isEmpty())
        statement.sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    QStringList order;
    for (const Column column : m_order)
        order << menuColumnName(column) + QStringLiteral(" ASC");
    if (!order.isEmpty())
        statement.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return statement;
}
