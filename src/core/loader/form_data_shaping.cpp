/*
 * Converts between what back ends and local links hold and the form data map of a tab. The two
 * link readers share conditionTexts and plainValue: a link is cut at its separators first and the
 * values are unescaped after, so an escaped separator stays part of its value. The reply readers
 * bring differing shapes to one, with lines under "items", which the later steps reorder, blank or
 * inspect. Those steps change nothing, or answer empty, when "items" lacks the shape they need. No
 * state is kept between calls.
 */
#include "core/loader/form_data_shaping.h"

#include "core/foundation/back_end_profile.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/paging_params.h"

#include <stdexcept>

namespace {

const QLatin1String kQueryMarker("?q=");

QStringList conditionTexts(const QString &link)
{
    const qsizetype at = link.indexOf(kQueryMarker);
    if (at < 0)
        return {};
    // Empty pieces are skipped, so a trailing or doubled ";" adds no condition that would then
    // fail for lacking its "=".
    return link.mid(at + kQueryMarker.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A condition value as the parent holds it. Values filled into a link are percent-encoded (so
// they cannot add a condition), and a row must be matched by the value, not by its escaped form.
// Only well-formed "%XX" escapes are undone: a plain "%" in a stored link stays as written.
QString plainValue(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // An escape needs two more bytes after the "%". In "a%3Bb" the "%" at index 1 gives high 3
        // and low 11, so (3 << 4) | 11 = 59, a ";". In "5%4" the bounds test yields -1 and the "%"
        // is copied unchanged.
        const int high = i + 2 < bytes.size() ? hexDigit(bytes.at(i + 1)) : -1;
        const int low = i + 2 < bytes.size() ? hexDigit(bytes.at(i + 2)) : -1;
        if (bytes.at(i) == '%' && high >= 0 && low >= 0) {
            decoded.append(char((high << 4) | low));
            i += 2;
        } else {
            decoded.append(bytes.at(i));
        }
    }
    // Decoding waits until all bytes are gathered because one character can span several escapes:
    // "%C3%A9" is the single letter é.
    return QString::fromUtf8(decoded);
}

} // namespace

namespace FormDataShaping {

LocalLink parseLocalLink(const QString &link)
{
    const qsizetype at = link.indexOf(kQueryMarker);
    LocalLink parsed{at < 0 ? link : link.left(at), {}};
    for (const QString &condition : conditionTexts(link)) {
        const qsizetype eq = condition.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw std::invalid_argument("link condition without '='");
        // With "T?q=A=1;B=x%3By" the table is T and the conditions are A = "1" and B = "x;y". Only
        // the value is unescaped; a column name is taken as written.
        parsed.conditions.append({condition.left(eq), plainValue(condition.mid(eq + 1))});
    }
    return parsed;
}

Value blankLocalLine(const QString &link, const QStringList &elementNames)
{
    Value known = Value::object();
    for (const QString &condition : conditionTexts(link)) {
        const QStringList parts = condition.split(QLatin1Char('='));
        if (parts.size() < 2)
            throw std::invalid_argument("link condition without '='");
        // A column named twice keeps its last value here, whereas parseLocalLink lists both
        // conditions.
        known[parts.at(0).toStdString()] = plainValue(parts.at(1)).toStdString();
    }
    Value line = Value::object();
    for (const QString &name : elementNames) {
        const std::string key = name.toStdString();
        line[key] = known.contains(key) ? known[key] : Value(nullptr);
    }
    return line;
}

Value sapRecord(const Value &reply)
{
    const Value *d = value::find(reply, "d");
    if (!d) {
        // An OData V4 service of the same system: a collection's rows under "value", or the entity.
        if (const Value *rows = value::find(reply, "value"); rows && rows->is_array())
            return Value{{"items", *rows}};
        if (reply.is_object() && (reply.contains("@odata.context") || reply.contains("@odata.etag")))
            return reply;
    }
    // A "d" that is not an object holds no record; the tab data must be a map.
    if (!d || !d->is_object())
        throw std::invalid_argument("SAP reply without a \"d\" object");
    // A "results" that is neither an object nor a list, such as null, falls through, and "d"
    // itself is taken as the record.
    if (const Value *results = value::find(*d, "results")) {
        if (results->is_object())
            return *results;
        if (results->is_array())
            return Value{{"items", *results}};
    }
    return *d;
}

QMap<QString, InputType> fieldTypesOf(const EntityDefinition *definition)
{
    QMap<QString, InputType> types;
    if (!definition || !definition->formFields)
        return types;
    for (const auto &field : *definition->formFields) {
        // A field lacking a name or a type gets no entry; of two fields with the same name the
        // later one wins.
        if (field && field->name && field->inputType)
            types.insert(*field->name, *field->inputType);
    }
    return types;
}

Value objectOrItems(Value decoded)
{
    if (decoded.is_object())
        return decoded;
    // Null and plain scalars are wrapped too, so the answer is an object whatever the back end
    // sent.
    return Value{{"items", std::move(decoded)}};
}

QString childPathWithLimit(const QString &entityPath, std::optional<EntityType> childType)
{
    if (backend::profile(childType).childAddressAsIs)
        return entityPath;
    // An address that already has a query is extended with "&"; a second "?" would be read as part
    // of the existing query text.
    const QChar joiner = entityPath.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return entityPath + joiner + net::getQueryLimit(childType) + QStringLiteral("=1000");
}

CheckedAddress childAddressWithLimit(const net::RequestAddress &address, std::optional<EntityType> childType)
{
    if (backend::profile(childType).childAddressAsIs)
        return address.held();
    return address.withQueryItem(net::getQueryLimit(childType), QStringLiteral("1000")).held();
}

void orderLineKeys(Value &data, const QStringList &formFieldNames)
{
    Value *items = data.is_object() && data.contains("items") ? &data["items"] : nullptr;
    if (!items || !items->is_array() || items->empty())
        return;
    Value ordered = Value::array();
    for (const Value &line : *items) {
        if (!line.is_object())
            continue;
        // With form fields [B, A], a line {A, C, B} is rebuilt as {B, A, C}. This relies on Value
        // keeping its members in insertion order.
        Value reordered = Value::object();
        for (const QString &name : formFieldNames) {
            const std::string key = name.toStdString();
            if (line.contains(key))
                reordered[key] = line[key];
        }
        for (const auto &[key, cell] : line.items()) {
            if (!reordered.contains(key))
                reordered[key] = cell;
        }
        ordered.push_back(std::move(reordered));
    }
    if (!ordered.empty())
        *items = std::move(ordered);
}

void clearNotCopiedFields(Value &data, const QStringList &notCopiedNames)
{
    if (!data.is_object() || !data.contains("items"))
        return;
    auto clearIn = [&](Value &line) {
        if (!line.is_object())
            return;
        for (const QString &name : notCopiedNames) {
            const std::string key = name.toStdString();
            // Only keys the line already holds are set to null, so no new column appears in it.
            if (line.contains(key))
                line[key] = nullptr;
        }
    };
    Value &items = data["items"];
    if (items.is_object())
        clearIn(items);
    else if (items.is_array())
        for (Value &line : items)
            clearIn(line);
}

QStringList elementNamesFromItems(const Value &data)
{
    const Value *items = value::find(data, "items");
    if (!items || !items->is_array() || items->empty() || !items->front().is_object())
        return {};
    QStringList names;
    for (const auto &[key, cell] : items->front().items())
        names.append(QString::fromStdString(key));
    return names;
}

std::optional<QString> selfLinkOfSingleLine(const Value &data)
{
    const Value *items = value::find(data, "items");
    if (!items || !items->is_array() || items->size() != 1 || !items->front().is_object())
        return std::nullopt;
    const Value *links = value::find(items->front(), "links");
    if (!links || !links->is_array() || links->empty())
        return std::nullopt;
    std::optional<QString> self;
    for (const Value &link : *links) {
        const Value *rel = value::find(link, "rel");
        if (rel && rel->is_string() && *rel == "self") {
            const Value *href = value::find(link, "href");
            // A self link without an href still counts and gives an empty string, which differs
            // from nullopt, the answer when there is no self link.
            self = href ? value::toQString(*href) : QString();
        }
    }
    return self;
}

Value childLink(const QString &pathUrl, const QString &pathCode)
{
    Value link = Value::object();
    link["href"] = pathUrl.toStdString();
    link["kind"] = "collection";
    link["name"] = pathCode.toStdString();
    link["rel"] = "child";
    return link;
}

} // namespace FormDataShaping
