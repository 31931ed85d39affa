/*
 * Turns a list of search criteria (field, condition word, value) into the filter text of
 * ServiceNow, SOQL, Oracle-style and OData back ends. Each renderer sorts the condition word into
 * a DialectWord, writes one piece per criterion and joins the pieces in its dialect's way; an
 * absent list gives empty text. Values are escaped for their literal first and percent-encoded
 * after, except in plain SOQL, which is encoded whole by soqlQueryValue. The ServiceNow and
 * Oracle-style renderers throw UnsafeQueryValue for values their query cannot carry, so their
 * callers must expect it.
 */
#include "core/net/query_dialects.h"

#include "core/net/path_params.h"
#include "core/net/url_encoding.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace SearchDialects {
namespace {

// The groups every renderer tells apart; any word not listed (the empty word, "%", "CONTAINS" or
// no word at all) is a contains test.
enum class DialectWord { startsWith, endsWith, isNull, notNull, notEqual, compare, notContains, contains };

// The match is exact and case-sensitive, so "null" in small letters is a contains test. Both
// spellings of not-equal share one group because each dialect writes its own operator for it.
DialectWord dialectWordOf(const QString &condition)
{
    if (condition == QLatin1String("STARTS_WITH"))
        return DialectWord::startsWith;
    if (condition == QLatin1String("ENDS_WITH"))
        return DialectWord::endsWith;
    if (condition == QLatin1String("NULL"))
        return DialectWord::isNull;
    if (condition == QLatin1String("NOT_NULL"))
        return DialectWord::notNull;
    if (condition == QLatin1String("!=") || condition == QLatin1String("<>"))
        return DialectWord::notEqual;
    // Renderers paste the condition itself into the query for this group, which works because just
    // these five operators reach it.
    if (condition == QLatin1String("=") || condition == QLatin1String(">") || condition == QLatin1String(">=") ||
        condition == QLatin1String("<") || condition == QLatin1String("<="))
        return DialectWord::compare;
    if (condition == QLatin1String("DOES_NOT_CONTAINS"))
        return DialectWord::notContains;
    return DialectWord::contains;
}

// An empty value counts as none, while a value of blanks alone counts as one.
bool hasDialectValue(const SearchCriteria &c)
{
    return c.fieldValue && !c.fieldValue->isEmpty();
}

// Read by the Oracle-style renderers alone; the other dialects here join their pieces without
// looking at it.
bool joinsWithOr(const SearchCriteria &c)
{
    return c.joinOperator && c.joinOperator->toUpper() == QLatin1String("OR");
}

// A ServiceNow encoded query has no escape for "^" (a doubled one still leaves "^NQ..." standing).
QString serviceNowValue(const SearchCriteria &c)
{
    net::refuseInServiceNowQuery(c.fieldName, *c.fieldValue);
    return encodedValue(*c.fieldValue);
}

QString serviceNowPiece(const SearchCriteria &c)
{
    // The null tests are answered before the value is looked at, since they carry none; the other
    // words give an empty piece without a value.
    const DialectWord word = dialectWordOf(c.condition);
    if (word == DialectWord::isNull)
        return c.fieldName + QStringLiteral("IS NULL");
    if (word == DialectWord::notNull)
        return c.fieldName + QStringLiteral("IS NOT NULL");
    if (!hasDialectValue(c))
        return {};
    const QString v = serviceNowValue(c);
    switch (word) {
    case DialectWord::startsWith: return c.fieldName + QStringLiteral("STARTSWITH") + v;
    case DialectWord::endsWith: return c.fieldName + QStringLiteral("ENDSWITH") + v;
    case DialectWord::notEqual: return c.fieldName + QStringLiteral("<>") + v;
    case DialectWord::compare: return c.fieldName + c.condition + v;
    case DialectWord::notContains: return c.fieldName + QStringLiteral(" NOT LIKE") + v;
    // The null words have already returned above; they are listed so that the switch names every
    // group. Contains leaves the switch for the line below it.
    case DialectWord::contains:
    case DialectWord::isNull:
    case DialectWord::notNull: break;
    }
    return c.fieldName + QStringLiteral(" LIKE") + v;
}

// One SOQL condition. Written into the address as it stands ("+" for a blank, the value
// percent-encoded), or as plain query text to be encoded whole afterwards.
enum class SoqlText { inAddress, plain };

// Each piece that is not empty starts with a blank (or "+"), so it can follow WHERE or AND
// directly. A contains test of Name for "ab" gives " Name LIKE '%ab%'" in plain text and
// "+Name+LIKE+'%25ab%25'" in an address.
QString soqlPiece(const SearchCriteria &c, SoqlText form)
{
    const DialectWord word = dialectWordOf(c.condition);
    const QString plus = form == SoqlText::plain ? QStringLiteral(" ") : QStringLiteral("+");
    if (word == DialectWord::isNull)
        return plus + c.fieldName + QStringLiteral("=null");
    if (word == DialectWord::notNull)
        return plus + c.fieldName + QStringLiteral("!=null");
    if (!hasDialectValue(c))
        return {};
    // Escaped for the literal before the address encoding, so that the encoding covers the escape
    // characters as well.
    const QString body = UrlEncoding::soqlLiteralBody(*c.fieldValue);
    const QString v = form == SoqlText::plain ? body : encodedValue(body);
    const QString like = plus + QStringLiteral("LIKE") + plus;
    // In an address a bare "%" starts an escape: "%2024" would reach the server as " 24".
    const QString any = form == SoqlText::plain ? QStringLiteral("%") : QStringLiteral("%25");
    const QString quote = QStringLiteral("'");
    switch (word) {
    case DialectWord::startsWith: return plus + c.fieldName + like + quote + v + any + quote;
    case DialectWord::endsWith: return plus + c.fieldName + like + quote + any + v + quote;
    case DialectWord::notEqual: return plus + c.fieldName + QStringLiteral("!='") + v + quote;
    case DialectWord::compare: return plus + c.fieldName + c.condition + quote + v + quote;
    case DialectWord::notContains:
        // NOT takes the whole comparison, hence the parentheses: "+(NOT+Name+LIKE+'%25ab%25')" in
        // an address.
        return plus + QStringLiteral("(NOT") + plus + c.fieldName + like + quote + any + v + any + QStringLiteral("')");
    case DialectWord::contains:
    case DialectWord::isNull:
    case DialectWord::notNull: break;
    }
    return plus + c.fieldName + like + quote + any + v + any + quote;
}

QString soqlConditions(const Criteria &list, SoqlText form)
{
    QString text;
    if (!list)
        return text;
    // Both forms are four characters long, which the chop below relies on; a longer joiner would
    // need that number changed too.
    const QString join = form == SoqlText::plain ? QStringLiteral(" AND") : QStringLiteral("+AND");
    for (const SearchCriteria &c : *list)
        text += soqlPiece(c, form) + join;
    // The loop writes a joiner behind the last piece as well: " A='1' AND B='2' AND" is cut to "
    // A='1' AND B='2'".
    if (text.size() > 4 && text.contains(join))
        text.chop(4);
    return text;
}

// Every value stands inside quotes. Oracle Cloud's own query has no escape inside them, so the
// characters that would end the literal or the condition are refused there; the other servers of
// this style double the quote, and ";" ends a condition for all of them.
QString oraclePiece(const SearchCriteria &c, bool oracleCloud)
{
    const DialectWord word = dialectWordOf(c.condition);
    if (word == DialectWord::isNull)
        return c.fieldName + QStringLiteral(" ISNULL");
    if (word == DialectWord::notNull)
        return c.fieldName + QStringLiteral(" NOTNULL");
    if (!hasDialectValue(c))
        return {};
    // Both checks throw, and both look at the raw value, since encoding would hide the characters
    // they search for.
    if (oracleCloud)
        net::refuseInOracleQuery(c.fieldName, *c.fieldValue);
    else
        net::refuseConditionSeparator(c.fieldName, *c.fieldValue);
    QString body = *c.fieldValue;
    // Matters for the servers other than Oracle Cloud, where a quote has already been refused:
    // "O'Neil" becomes "O''Neil" and stays one literal.
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString v = encodedValue(body);
    const QString quote = QStringLiteral("'");
    switch (word) {
    case DialectWord::startsWith: return c.fieldName + QStringLiteral(" STARTS'") + v + quote;
    case DialectWord::endsWith: return c.fieldName + QStringLiteral(" ENDS'") + v + quote;
    case DialectWord::notEqual: return c.fieldName + QStringLiteral("<>") + quote + v + quote;
    case DialectWord::compare: return c.fieldName + c.condition + quote + v + quote;
    case DialectWord::notContains: return c.fieldName + QStringLiteral(" NOT LIKE '") + v + quote;
    case DialectWord::contains:
    case DialectWord::isNull:
    case DialectWord::notNull: break;
    }
    return c.fieldName + QStringLiteral(" LIKE '") + v + quote;
}

// The bare OData literal of a value whose field holds numbers or flags: digits with an optional
// sign, fraction and exponent; true or false (a switch's 1 and 0 too). Absent for anything else,
// which stays a quoted text: nothing the user typed ever stands unquoted unless it is such a literal.
std::optional<QString> bareODataLiteral(const SearchCriteria &c)
{
    if (!c.fieldValue)
        return std::nullopt;
    // Blanks around the value are dropped for the bare form; the quoted form keeps them.
    const QString text = c.fieldValue->trimmed();
    switch (c.valueKind) {
    case SearchCriteria::ValueKind::number: {
        // Anchored, so the whole text must be a number: "-1.5e3" matches, while "5 or 1 eq 1" does
        // not and stays a quoted text.
        static const QRegularExpression number(
            QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?")));
        if (number.match(text).hasMatch())
            return encodedValue(text);
        return std::nullopt;
    }
    case SearchCriteria::ValueKind::boolean: {
        // Case is ignored and the result is written in small letters, so "TRUE" and "1" both give
        // true.
        const QString lower = text.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("1"))
            return QStringLiteral("true");
        if (lower == QLatin1String("false") || lower == QLatin1String("0"))
            return QStringLiteral("false");
        return std::nullopt;
    }
    case SearchCriteria::ValueKind::unknown: break;
    }
    return std::nullopt;
}

// `containsFunction`: V4's contains(F,'V'), else V2's substringof('V',F).
QString odataPiece(const SearchCriteria &c, bool containsFunction)
{
    // OData writes an absent value as the text null; it does not skip the condition.
    const QString raw = c.fieldValue.value_or(QStringLiteral("null"));
    // The functions below work on text and take this quoted form whatever the field's kind; the
    // comparisons alone may use a bare literal.
    const QString v = encodedValue(UrlEncoding::odataLiteralBody(raw));
    const QString quoted = QStringLiteral("'") + v + QStringLiteral("'");
    // A comparison takes the field's own kind of literal where it is known ("Amount gt 5000").
    const QString compared = bareODataLiteral(c).value_or(quoted);
    const QString contains = containsFunction ? QStringLiteral("contains(") + c.fieldName + QStringLiteral(",") + quoted + QStringLiteral(")")
                                      : QStringLiteral("substringof(") + quoted + QStringLiteral(",") + c.fieldName + QStringLiteral(")");
    switch (dialectWordOf(c.condition)) {
    case DialectWord::startsWith: return QStringLiteral("startswith(") + c.fieldName + QStringLiteral(",") + quoted + QStringLiteral(")");
    case DialectWord::endsWith: return QStringLiteral("endswith(") + c.fieldName + QStringLiteral(",") + quoted + QStringLiteral(")");
    case DialectWord::isNull: return c.fieldName + QStringLiteral(" eq null");
    case DialectWord::notNull: return c.fieldName + QStringLiteral(" ne null");
    case DialectWord::notEqual: return c.fieldName + QStringLiteral(" ne ") + compared;
    case DialectWord::compare: {
        if (c.condition == QLatin1String("=")) {
            // The exact words true and false stand bare here even when the field's kind is
            // unknown.
            const bool boolean = raw == QLatin1String("true") || raw == QLatin1String("false");
            return c.fieldName + QStringLiteral(" eq  ") + (boolean ? raw : compared) + QStringLiteral(" ");
        }
        // Holds the four operators left after "=" has returned. An operator added to the compare
        // group must be added here too, or value() gives an empty text for it.
        static const QHash<QString, QString> operators{{QStringLiteral(">"), QStringLiteral(" gt ")},
                                                       {QStringLiteral(">="), QStringLiteral(" ge ")},
                                                       {QStringLiteral("<"), QStringLiteral(" lt ")},
                                                       {QStringLiteral("<="), QStringLiteral(" le ")}};
        return c.fieldName + operators.value(c.condition) + compared;
    }
    case DialectWord::notContains: return QStringLiteral("not ") + contains;
    case DialectWord::contains: break;
    }
    return contains;
}

} // namespace

// The keys are the words dialectWordOf compares with. A new key without a branch there would act
// as a contains test, as the empty key, "%" and "CONTAINS" do.
std::vector<ConditionChoice> getSearchCriteriaSelectItems()
{
    static const std::pair<const char *, const char *> table[] = {
        {"", ""},           {"%", "%"},         {"=", "="},
        {"!=", "!="},       {">", ">"},         {">=", ">="},
        {"<", "<"},         {"<=", "<="},       {"STARTS_WITH", "Starts"},
        {"ENDS_WITH", "Ends"}, {"NULL", "Null"}, {"NOT_NULL", "!Null"},
        {"CONTAINS", "Contains"}, {"DOES_NOT_CONTAINS", "!Contains"}};
    std::vector<ConditionChoice> items;
    items.reserve(std::size(table));
    for (const auto &[key, label] : table)
        items.push_back({QString::fromLatin1(key), QString::fromLatin1(label).left(30)});
    return items;
}

// An absent value prints as null and so looks the same as the text "null"; the join operator and
// the value kind are left out.
QString toString(const SearchCriteria &c)
{
    return QStringLiteral("SearchCriteria{fieldName: ") + c.fieldName + QStringLiteral(", fieldValue: ") +
           c.fieldValue.value_or(QStringLiteral("null")) + QStringLiteral(", condition: ") + c.condition +
           QStringLiteral("}");
}

// An absent input type equals none of the listed ones and ends as unknown, for which
// bareODataLiteral offers no bare form.
SearchCriteria::ValueKind valueKindOf(std::optional<InputType> inputType)
{
    if (inputType == InputType::number)
        return SearchCriteria::ValueKind::number;
    if (inputType == InputType::switchField || inputType == InputType::checkBox)
        return SearchCriteria::ValueKind::boolean;
    return SearchCriteria::ValueKind::unknown;
}

QString encodedValue(const QString &value)
{
    return UrlEncoding::encodeComponent(value);
}

// Every piece is closed with "^", the last one included: status = 5 gives "status=5^".
QString findQueryStringSearchCriteriaListForServiceNow(const Criteria &list)
{
    QString text;
    if (!list)
        return text;
    for (const SearchCriteria &c : *list)
        text += serviceNowPiece(c) + QLatin1Char('^');
    return text;
}

// The result is already in address form; sending it through soqlQueryValue would encode it twice
// and turn "%25" into "%2525".
QString findQueryStringSearchCriteriaList(const Criteria &list) { return soqlConditions(list, SoqlText::inAddress); }

// Plain query text, which still has to be encoded before it enters an address.
QString soqlQueryConditions(const Criteria &list) { return soqlConditions(list, SoqlText::plain); }

// The additions go at the end in the order SOQL asks for: conditions, LIMIT, OFFSET. The select
// text must therefore end where a condition may follow. "SELECT Id FROM Y" with a = 1 and a limit
// of 50 gives "SELECT Id FROM Y WHERE a='1' LIMIT 50".
QString soqlQuery(const QString &select, const Criteria &list, std::optional<int> limit, std::optional<int> offset)
{
    QString text = select.trimmed();
    const QString conditions = soqlQueryConditions(list);
    if (conditions.size() > 2) {
        // A WHERE of the query itself (outside its quoted values) is continued with AND.
        static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
        // Matches a quoted value including backslash escapes, so an escaped quote does not end it
        // early.
        static const QRegularExpression quoted(QStringLiteral("'(\\\\.|[^'\\\\])*'"));
        QString unquoted = text;
        // Done on a copy used for the test alone: Name='WHERE x' shrinks to Name='' and is not
        // mistaken for a WHERE clause, while the query keeps its value.
        unquoted.replace(quoted, QStringLiteral("''"));
        text += (unquoted.contains(where) ? QStringLiteral(" AND") : QStringLiteral(" WHERE")) + conditions;
    }
    if (limit)
        text += QStringLiteral(" LIMIT ") + QString::number(*limit);
    // A negative offset is raised to 0; the limit is written as given.
    if (offset)
        text += QStringLiteral(" OFFSET ") + QString::number(std::max(*offset, 0));
    return text;
}

QString soqlQueryValue(const QString &query)
{
    // Parentheses are left as they are. A "+" of the query becomes "%2B" here, so it stays
    // distinct from the blanks written as "+" next: "a = 1+1" gives "a+%3D+1%2B1".
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(query, QByteArrayLiteral("()")));
    encoded.replace(QLatin1String("%20"), QLatin1String("+"));
    return encoded;
}

// The reverse of soqlQueryValue. "+" has to become a blank before the decoding; afterwards the "+"
// that came from "%2B" would be lost as well.
QString soqlQueryOfValue(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString findQueryStringSearchCriteriaListForOracleCloudSimilar(const Criteria &list, std::optional<EntityType> entityType)
{
    QString text;
    if (!list)
        return text;
    // Oracle Cloud gets separators between pieces only, and criteria without a piece are skipped.
    // The join operator belongs to the link with the piece before it, so that of the first written
    // piece has no effect: "a='1' or b='2'".
    if (entityType == EntityType::oracleCloud) {
        for (const SearchCriteria &c : *list) {
            const QString piece = oraclePiece(c, true);
            if (piece.isEmpty())
                continue;
            if (!text.isEmpty())
                text += joinsWithOr(c) ? QStringLiteral(" or ") : QStringLiteral(";");
            text += piece;
        }
        return text;
    }
    // Other types, and an absent one, get "OR" in front of a piece and "&" behind each:
    // "a='1'&ORb='2'&".
    for (const SearchCriteria &c : *list) {
        if (joinsWithOr(c))
            text += QStringLiteral("OR");
        text += oraclePiece(c, false) + QLatin1Char('&');
    }
    return text;
}

QString findQueryStringSearchCriteriaListForODATA(const Criteria &list, std::optional<EntityType> entityType,
                                                  std::optional<int> odataVersion)
{
    QStringList terms;
    if (!list)
        return {};
    // A given version decides alone, so version 2 takes substringof even for the Dynamics types;
    // the entity type counts only without one.
    const bool containsFunction = odataVersion
                                      ? *odataVersion >= 4
                                      : entityType == EntityType::msDynamics || entityType == EntityType::msDynamicsBusiness;
    // Each criterion gives a term, with or without a value, and the parentheses keep it whole
    // beside its neighbours: "( Amount gt 5000 ) and ( contains(Name,'ab') )".
    for (const SearchCriteria &c : *list)
        terms << QStringLiteral("( ") + odataPiece(c, containsFunction) + QStringLiteral(" )");
    return terms.join(QStringLiteral(" and "));
}

} // namespace SearchDialects
