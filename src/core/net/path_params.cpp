/*
 * Fills the "{{name}}" marks of a link path from a record and holds the checks that refuse values
 * some query dialects cannot carry. replacePathParamsWithValue lets collect recognise the style of
 * the path and list its placeholders, then looks each one up and either writes the encoded value
 * or tries to drop its condition. The path that collect returns, possibly shortened, is the one
 * that gets filled. Refusals run on the raw value, before it is encoded. Splitting an account
 * combination and parsing an address are independent helpers.
 */
#include "core/net/path_params.h"

#include "core/foundation/string_extension.h"
#include "core/net/url_encoding.h"

#include <algorithm>
#include <stdexcept>

namespace net {

namespace {

const QString kOpen = QStringLiteral("{{");
const QString kClose = QStringLiteral("}}");

// For a query clause, key is what stood left of the first "=", or the whole clause when it has
// none. Key and name together rebuild the condition text to remove when the record has no value.
struct Placeholder {
    QString name;
    std::optional<QString> key; // the query key written before "="; none for a path segment
};

// What collect learned about one path. The separator is kept because a dropped condition is later
// removed along with the separator behind it.
struct Collected {
    QList<Placeholder> names;
    QString path; // the path, possibly shortened before its "?limit"
    QString separator = QStringLiteral(",");
    bool soql = false;
};

QString cutBefore(const QString &text, const QString &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

// Searches from the end, unlike cutBefore: in "q=itemId={{itemId}}" the name follows the last "=",
// while the key precedes the first.
QString after(const QString &text, const QString &marker)
{
    const qsizetype at = text.lastIndexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

// Strips quotes and braces, so "code='{{orgCode}}'" gives the name orgCode and the key code. With
// dropParentheses, "Orders(id={{id}})" gives the name id and the key "Orders(id".
Placeholder fromClause(const QString &clause, bool dropParentheses)
{
    QString name = after(clause, QStringLiteral("="));
    name.remove(QLatin1Char('\'')).remove(kOpen).remove(kClose);
    if (dropParentheses)
        name.remove(QLatin1Char(')'));
    return {name.trimmed(), cutBefore(clause, QStringLiteral("=")).trimmed()};
}

// Splits on "&" when `probe` holds one, else on "," when `text` holds one, else on ";".
QStringList splitClauses(const QString &text, const QString &probe, QString &separator)
{
    if (probe.contains(QLatin1Char('&')))
        separator = QStringLiteral("&");
    else if (text.contains(QLatin1Char(',')))
        separator = QStringLiteral(",");
    else
        separator = QStringLiteral(";");
    return text.split(separator);
}

void addClauses(Collected &out, const QStringList &clauses, bool dropParentheses)
{
    for (const QString &clause : clauses)
        out.names.append(fromClause(clause, dropParentheses));
}

// The order of the tests matters: "?q=SELECT" also holds "?q=", and an absolute address also holds
// "/", so the narrower style is asked for first.
Collected collect(const QString &path)
{
    Collected out;
    out.path = path;
    if (path.contains(QStringLiteral("?q=SELECT"))) {
        out.soql = true;
        // 6 is the length of "WHERE+": "x?q=SELECT+Id+FROM+Y+WHERE+a={{b}}" leaves "a={{b}}", that
        // is key a and name b. Without a WHERE no names are collected.
        const qsizetype where = path.lastIndexOf(QStringLiteral("WHERE+"));
        const QString conditions = where < 0 ? QString() : path.mid(where + 6).trimmed();
        if (!conditions.isEmpty())
            addClauses(out, conditions.split(QStringLiteral("+AND+")), false);
    } else if (path.contains(QStringLiteral("?sysparm_query="))) {
        out.path = cutBefore(path, QStringLiteral("?limit"));
        addClauses(out, splitClauses(out.path, out.path, out.separator), false);
    } else if (path.startsWith(QStringLiteral("http"))) {
        // Shortened just for finding the names; out.path keeps the whole address, its limit
        // included.
        QString working = path;
        if (path.contains(QStringLiteral("?limit")))
            working = cutBefore(path, QStringLiteral("?limit"));
        else if (path.contains(QStringLiteral("?q=")))
            working = after(path, QStringLiteral("?q="));
        working.remove(QLatin1Char(')'));
        if (path.contains(QLatin1Char('&'))) {
            out.separator = QStringLiteral("&");
            addClauses(out, path.split(out.separator), false);
        } else {
            addClauses(out, splitClauses(working, working, out.separator), false);
        }
    } else if (path.contains(QStringLiteral("?q="))) {
        // The limit has to go before the split: in "x?q=a={{a}};b={{b}}&limit=5" its "&" would be
        // taken for the separator, and a would not be found as a name.
        out.path = path.contains(QStringLiteral("?limit")) ? cutBefore(path, QStringLiteral("?limit"))
                                                           : cutBefore(path, QStringLiteral("&limit"));
        const QString query = after(out.path, QStringLiteral("?q=")).trimmed();
        addClauses(out, splitClauses(query, out.path, out.separator), false);
    } else if (path.contains(QLatin1Char('/'))) {
        for (const QString &segment : path.split(QLatin1Char('/'))) {
            // A segment counts when it begins with the opening mark. It gets no key, so it is left
            // standing when the record has no value for it.
            if (!segment.startsWith(kOpen))
                continue;
            QString name = segment.trimmed();
            name.remove(kOpen).remove(kClose);
            out.names.append({name, std::nullopt});
        }
    } else {
        out.path = cutBefore(path, QStringLiteral("?limit"));
        addClauses(out, splitClauses(out.path, out.path, out.separator), true);
    }
    return out;
}

// The first entry of an "items" list lends the record the keys it lacks.
void mergeFirstItem(Value &record)
{
    const Value *items = value::find(record, "items");
    if (!items || !items->is_array() || items->empty() || !items->front().is_object())
        return;
    // A copy, so that adding keys to the record cannot disturb the entries being walked.
    const Value first = items->front();
    for (const auto &[key, entry] : first.items()) {
        // A key the record holds with a null value counts as held and is not filled from the item.
        if (!record.contains(key))
            record[key] = entry;
    }
}

// Returns a pointer into the record, or null when no spelling of the name has a value. A JSON null
// counts as no value, so the next spelling is tried.
const Value *lookup(const Value &record, const QString &name)
{
    const auto present = [&record](const QString &key) -> const Value * {
        const Value *found = value::find(record, toStd(key));
        return found && !found->is_null() ? found : nullptr;
    };
    if (const Value *v = present(name))
        return v;
    if (const std::optional<QString> camel = StringExtension::snakeToCamelCase(name)) {
        if (const Value *v = present(*camel))
            return v;
    }
    if (!StringExtension::isNotNull(name))
        return nullptr;
    // The prefix is added to or taken from the name as written, not its camel-case form: "inv_org"
    // ends with a try of "vvInv_org".
    if (name.startsWith(QStringLiteral("vv"))) {
        QString bare = name.mid(2);
        if (!bare.isEmpty())
            bare[0] = bare[0].toLower();
        return present(bare);
    }
    QString prefixed = name;
    prefixed[0] = prefixed[0].toUpper();
    return present(QStringLiteral("vv") + prefixed);
}

// The value as it must appear at `at` in the path: inside a SOQL literal, inside a quoted
// literal ('{{x}}'), bare in a key predicate ("(id={{x}})": quoted unless a number or GUID), or
// bare elsewhere; always percent-encoded.
QString encodedAt(const QString &path, qsizetype at, qsizetype length, const QString &text, bool soql)
{
    // The quotes are written here as "%27", so a SOQL placeholder stands in the path without
    // quotes of its own.
    if (soql)
        return QStringLiteral("%27") + UrlEncoding::encodeComponent(UrlEncoding::soqlLiteralBody(text)) +
               QStringLiteral("%27");
    // The bounds are tested before the neighbours are read, as a placeholder may open or end the
    // path. A quote on one side alone does not count.
    const bool quoted = at > 0 && path.at(at - 1) == QLatin1Char('\'') && at + length < path.size() &&
                        path.at(at + length) == QLatin1Char('\'');
    if (quoted)
        return UrlEncoding::encodeComponent(UrlEncoding::odataLiteralBody(text));
    // Bare inside the parentheses of the address part: an OData key predicate, where only a
    // number or a GUID may stand unquoted (the server decodes the percent-encoding first).
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    const QStringView before = QStringView(path).left(at);
    // A parenthesis is open when the last "(" lies behind the last ")". Before the mark in
    // "Orders(id={{x}})" that is 6 against -1, so it is a key; in "A(1)/{{x}}" it is 1 against 3,
    // so it is not.
    if ((query < 0 || query > at) && before.lastIndexOf(QLatin1Char('(')) > before.lastIndexOf(QLatin1Char(')')))
        return UrlEncoding::odataKeyValue(text);
    return UrlEncoding::encodeComponent(text);
}

void refuseUnsafe(const QString &name, const QString &text, bool serviceNowQuery, bool oracleQuery)
{
    if (serviceNowQuery)
        refuseInServiceNowQuery(name, text);
    if (oracleQuery)
        refuseInOracleQuery(name, text);
}

void replaceAll(QString &path, const QString &placeholder, const QString &text, bool soql)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = path.indexOf(placeholder, from);
        if (at < 0)
            return;
        // Asked anew for each occurrence, since the same name may stand quoted in one place and
        // bare in another.
        const QString replacement = encodedAt(path, at, placeholder.size(), text, soql);
        path.replace(at, placeholder.size(), replacement);
        // Steps over the inserted text, so a value is not searched for placeholders itself. In
        // "lines/{{a}}" the mark is at 6; with the value 12 the search goes on at 8.
        from = at + replacement.size();
    }
}

} // namespace

// Needs the raw value: once percent-encoded, "^" reads "%5E" and would pass the test.
void refuseInServiceNowQuery(const QString &name, const QString &text)
{
    if (text.contains(QLatin1Char('^')))
        throw UnsafeQueryValue(QStringLiteral("The value of %1 holds \"^\", which a ServiceNow query cannot carry")
                                   .arg(name)
                                   .toStdString());
}

void refuseInOracleQuery(const QString &name, const QString &text)
{
    static const QString oracleSpecial = QStringLiteral(";,'\"\\");
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return oracleSpecial.contains(c); }))
        throw UnsafeQueryValue(
            QStringLiteral("The value of %1 holds one of ; , ' \" \\, which an Oracle REST query cannot carry")
                .arg(name)
                .toStdString());
}

void refuseConditionSeparator(const QString &name, const QString &text)
{
    if (text.contains(QLatin1Char(';')))
        throw UnsafeQueryValue(
            QStringLiteral("The value of %1 holds \";\", which an Oracle query cannot carry").arg(name).toStdString());
}

std::optional<QString> replacePathParamsWithValue(const std::optional<QString> &path, Value *record, bool backEndQuery)
{
    if (record && !record->is_null() && !record->is_object())
        return std::nullopt;
    if (!path)
        return std::nullopt;
    // One leading "../" is taken off; a second one stays.
    QString result = path->startsWith(QStringLiteral("../")) ? path->mid(3) : *path;

    Collected found;
    // Needed for a path without placeholders, which skips collect but is still read back from
    // found.
    found.path = result;
    if (result.contains(kOpen))
        found = collect(result);
    result = found.path;

    // Both flags are read before values go in, so text from the record cannot change which
    // dialect's refusals apply.
    const bool serviceNowQuery = backEndQuery && result.contains(QStringLiteral("?sysparm_query="));
    const bool oracleQuery = backEndQuery && !found.soql && !serviceNowQuery && result.contains(QStringLiteral("?q="));
    if (record && record->is_object()) {
        // Must come before the lookups, which then see the item's keys as the record's own.
        mergeFirstItem(*record);
        for (const Placeholder &placeholder : std::as_const(found.names)) {
            const QString &name = placeholder.name;
            if (const Value *v = lookup(*record, name)) {
                const QString text = value::toQString(*v);
                refuseUnsafe(name, text, serviceNowQuery, oracleQuery);
                replaceAll(result, kOpen + name + kClose, text, found.soql);
            } else if (StringExtension::isNotNull(name) && placeholder.key) {
                const QString condition = *placeholder.key + QStringLiteral("=") + kOpen + name + kClose;
                // With the separator ";" and no itemId in the record,
                // "x?q=itemId={{itemId}};orgId=7" becomes "x?q=orgId=7".
                if (result.contains(condition + found.separator))
                    result.remove(condition + found.separator);
                else
                    result.remove(condition);
            }
        }
    }

    // Added with a null record too. A SOQL path without a "{{" did not go through collect, so it
    // gets no limit here.
    if (found.soql)
        result += QStringLiteral("+LIMIT 200");
    // "Orders(id={{id}})" without an id loses "Orders(id={{id}}", which leaves a lone ")"; the
    // answer is then an empty path.
    if (result == QStringLiteral(")"))
        result.clear();
    return result;
}

// The rank of the separator decides, not its position: "01-110.5" splits on "." into "01-110" and
// "5".
QStringList getSegmentsFromCombination(const QString &combination)
{
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char('-'), QLatin1Char('|'), QLatin1Char('_')}) {
        if (combination.contains(separator))
            return combination.split(separator);
    }
    return {combination};
}

// An empty text is not valid to QUrl and throws as well, while a relative address such as
// "lines/5" is accepted.
QUrl getUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        throw std::invalid_argument("not an address");
    return url;
}

} // namespace net
