#pragma once

#include "core/db/database.h"
#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

// A question to the stored menu paths: conditions on named columns, all of which must hold, and
// an order. Every value is bound; the statement's text comes only from the columns and operators
// below, so no caller writes SQL about menu_path (MenuPathRepository::find runs it).
class MenuPathQuery {
public:
    enum class Column {
        id,
        type,
        label,
        description,
        moduleName,
        moduleApi,
        pathUrl,
        parentPathUrl,
        pathCode,
        parentPathCode,
        applicationCode,
        defaultTrnx,
        postUrl,
        sequence,
        navigationGroup,
    };

    // One condition on a row. SQL's rules for null hold: a comparison with a null column or a
    // null value does not hold, except where "null counts" says otherwise.
    class Condition {
    public:
        // The column holds the value.
        static Condition equals(Column column, Value value);
        // The column holds anything but the value; null counts as a value of its own.
        static Condition isNot(Column column, Value value);
        static Condition isNull(Column column);
        // The column holds one of the values.
        static Condition isAnyOf(Column column, const std::vector<Value> &values);
        // The column matches the LIKE pattern; when escaped, a backslash in the pattern makes the
        // next %, _ or backslash stand for itself.
        static Condition like(Column column, Value pattern);
        static Condition likeEscaped(Column column, Value pattern);
        // Both columns hold the same value.
        static Condition sameAs(Column column, Column other);
        // Both columns hold values and these differ.
        static Condition differsFrom(Column column, Column other);
        // The columns differ; null counts as a value of its own.
        static Condition distinctFrom(Column column, Column other);
        // The column holds a value whose text is none of the texts.
        static Condition textNoneOf(Column column, const QStringList &texts);
        // The row's kind is the kind of the application with the code.
        static Condition kindOfApplication(Value applicationCode);
        // The path belongs to no default transaction: it names none, or the text "null".
        static Condition withoutDefaultTransaction();
        // At least one of the conditions holds (none when the list is empty).
        static Condition anyOf(std::vector<Condition> conditions);
        // Every one of the conditions holds (true for an empty list).
        static Condition allOf(std::vector<Condition> conditions);

        // The condition as SQL text, its values appended to params as ?N.
        [[nodiscard]] QString toSql(SqlParams &params) const;

    private:
        enum class Op { equals, isNot, isNull, like, likeEscaped, sameAs, differsFrom, distinctFrom, textNoneOf, kindOfApplication, anyOf, allOf };
        Condition(Op op, Column column) : m_op(op), m_column(column) {}
        static Condition withValue(Op op, Column column, Value value);

        Op m_op;
        Column m_column = Column::id;
        Column m_other = Column::id;
        std::vector<Value> m_values;
        std::vector<Condition> m_parts;
    };

    // The statement to run and its bound values.
    struct Statement {
        QString sql;
        SqlParams params;
    };

    MenuPathQuery() = default;
    MenuPathQuery(std::initializer_list<Condition> conditions) : m_conditions(conditions) {}

    // The paths of one id, path code or path address.
    [[nodiscard]] static MenuPathQuery byId(qint64 id);
    [[nodiscard]] static MenuPathQuery byCode(const QString &pathCode);
    [[nodiscard]] static MenuPathQuery byUrl(const QString &pathUrl);
    // The paths below either parent code that do not name their own address as their parent's.
    [[nodiscard]] static MenuPathQuery childrenOfParentCodes(Value parentCode, Value otherParentCode);

    MenuPathQuery &where(Condition condition);
    // Orders the answer by the column, ascending; later calls order ties.
    MenuPathQuery &orderBy(Column column);

    [[nodiscard]] Statement statement() const;

private:
    std::vector<Condition> m_conditions;
    std::vector<Column> m_order;
};
