/*
 * Builds one form field from one column descriptor. getFormField settles the field name first,
 * then works out input kind, key flags, group, texts and flags in local variables, and copies them
 * into the MenuFormField near the end. Several locals are written more than once, so the order of
 * the steps is the precedence: guesses from names and key flags come first, descriptor values
 * mostly replace them, and a few rules still win after that. inputTypeOf is asked for the kind
 * only when neither the descriptor nor a snake-case name has decided it. A reference to another
 * table overrides some finished members last.
 */
#include "core/generation/field_derivation.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/generation_tables.h"

#include <QHash>

#include <cmath>
#include <memory>

namespace {

using descriptor::flag;
using descriptor::given;
using descriptor::givenText;
using descriptor::upperIs;

// The token a form fills an audit field with, by the field's exact name.
QString auditDefault(const QString &fieldName, bool localSchema)
{
    // The snake-case names count only for the local schema, while the camelCase names below count
    // in both modes. Matching is case-sensitive, and a name that matches nothing, such as
    // "docStatus", yields an empty text, which the caller takes as no token.
    if (localSchema) {
        if (fieldName == QLatin1String("creation_date"))
            return QStringLiteral("QV_CURRENT_DATE_TIME");
        if (fieldName == QLatin1String("last_update_date"))
            return QStringLiteral("QV_CURRENT_DATE_TIME_ALWAYS");
        if (fieldName == QLatin1String("created_by"))
            return QStringLiteral("QV_USER_ID");
        if (fieldName == QLatin1String("last_update_by") || fieldName == QLatin1String("last_updated_by"))
            return QStringLiteral("QV_USER_ID_ALWAYS");
    }
    if (fieldName == QLatin1String("creationDate"))
        return QStringLiteral("QV_CURRENT_DATE_TIME");
    if (fieldName == QLatin1String("lastUpdateDate"))
        return QStringLiteral("QV_CURRENT_DATE_TIME_ALWAYS");
    if (fieldName == QLatin1String("createdBy"))
        return QStringLiteral("QV_USER_ID");
    if (fieldName == QLatin1String("lastUpdateBy") || fieldName == QLatin1String("lastUpdatedBy"))
        return QStringLiteral("QV_USER_ID_ALWAYS");
    return {};
}

// "a:Alpha,b:Beta" or a JSON object text; an item without ":" is a descriptor error.
Value readSelectList(const QString &text)
{
    // Only a brace as the very first character selects the JSON form. Text with a space before the
    // brace is read as pairs.
    if (text.startsWith(QLatin1Char('{'))) {
        std::optional<Value> parsed = value::parse(text);
        if (!parsed || !parsed->is_object())
            throw GenerationError(QStringLiteral("The select list %1 is not a JSON object").arg(text));
        return *parsed;
    }
    Value map = Value::object();
    // An empty item, as left by a trailing comma, has no ":" and so throws as well. When a key
    // stands twice, the later text replaces the earlier one.
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char(':'));
        if (parts.size() < 2)
            throw GenerationError(QStringLiteral("The select list item \"%1\" has no \":\"").arg(item));
        map[parts[0].trimmed().toStdString()] = parts[1].trimmed().toStdString();
    }
    return map;
}

// Absent means that no limit is known: the key is missing, null or not numeric. A value that
// passes as numeric but does not read as an integer, such as 12.5, is an error instead of being
// rounded.
std::optional<int> maximumLength(const Value &d)
{
    const Value *v = value::find(d, "characterMaximumLength");
    if (!v || v->is_null() || !CommonUtils::isNumeric(*v))
        return std::nullopt;
    const QString text = value::toQString(*v).trimmed();
    bool whole = false;
    const qlonglong n = text.toLongLong(&whole);
    if (!whole)
        throw GenerationError(QStringLiteral("The maximum length %1 is not a whole number").arg(text));
    return static_cast<int>(n);
}

// The group of the first table entry (groups in order) with a word that the lower-cased field
// name contains. The words are found by the two letters they start with, so a name is read once
// instead of being searched for each of the table's words.
std::optional<QString> wordGroup(const QString &fieldName)
{
    // The text is kept in lower case, and the group is an index into Index::groups, where a
    // smaller index means an earlier table entry.
    struct Word {
        QString text;
        int group;
    };
    struct Index {
        std::vector<QString> groups;
        QHash<quint32, std::vector<Word>> byStart;
        std::vector<Word> shortWords; // fewer than two letters
    };
    // Built on the first call and shared by later ones. Words are appended in table order, with
    // the first two UTF-16 units packed into one 32-bit key: the first in the high half, the
    // second in the low half.
    static const Index index = [] {
        Index made;
        for (const auto &[group, words] : generation_tables::fieldGroupWords()) {
            const int at = static_cast<int>(made.groups.size());
            made.groups.push_back(group);
            for (const QString &word : words) {
                Word entry{word.toLower(), at};
                if (entry.text.size() < 2)
                    made.shortWords.push_back(entry);
                else
                    made.byStart[(quint32(entry.text.at(0).unicode()) << 16) | entry.text.at(1).unicode()].push_back(entry);
            }
        }
        return made;
    }();
    const QString lower = fieldName.toLower();
    const QStringView name(lower);
    // One past the last group stands for "nothing found". Both loops below only ever lower it, so
    // the earliest group wins wherever in the name its word stands. For "orderDate" the word
    // "date" is found under DATE and FINANCE, and DATE stays because it comes first.
    int best = static_cast<int>(index.groups.size());
    // These words have no two-letter key, so each is searched for in the whole name.
    for (const Word &word : index.shortWords) {
        if (word.group < best && name.contains(word.text))
            best = word.group;
    }
    // Each position's letter pair picks the few words that can start there, and the rest of the
    // word is then compared. A name of fewer than two letters skips the loop.
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        const auto found = index.byStart.constFind((quint32(name.at(i).unicode()) << 16) | name.at(i + 1).unicode());
        if (found == index.byStart.constEnd())
            continue;
        for (const Word &word : *found) {
            if (word.group < best && name.mid(i).startsWith(word.text))
                best = word.group;
        }
    }
    if (best == static_cast<int>(index.groups.size()))
        return std::nullopt;
    return index.groups[static_cast<size_t>(best)];
}

// Unlike wordGroup, this needs the whole lower-cased name to equal a listed column, so the table's
// columns must be written in lower case to be found.
std::optional<QString> configurationColumnGroup(const QString &fieldName)
{
    const QString lower = fieldName.toLower();
    for (const auto &[group, columns] : generation_tables::columnFieldGroups()) {
        if (columns.contains(lower))
            return group;
    }
    return std::nullopt;
}

} // namespace

namespace FieldDerivation {

// The first test that matches decides, so the order matters: name endings and prefixes that mean a
// switch, then the data type, then the end of the name as a last resort. `selectMap` changes only
// for an enum column, and entries it already holds stay unless a key is the same.
InputType inputTypeOf(const QString &fieldName, const Value &d, Value &selectMap, bool localSchema)
{
    if (fieldName.endsWith(QLatin1String("Cb")))
        return InputType::switchField;
    if (localSchema && (fieldName.startsWith(QLatin1String("allow")) || fieldName.startsWith(QLatin1String("enable"))))
        return InputType::switchField;
    const QString dataType = descriptor::text(d, "dataType");
    // Must come before the "date" test, since "datetime" contains "date" and would lose its time
    // part there.
    if (dataType == QLatin1String("datetime") || dataType == QLatin1String("timestamp")
        || dataType.contains(QLatin1String("datetime")))
        return InputType::dateTime;
    if (dataType.contains(QLatin1String("date")))
        return InputType::date;
    if (dataType.contains(QLatin1String("time")))
        return InputType::dateTime;
    // Must come before the number test, because "tinyint" also ends in "int".
    if (dataType.contains(QLatin1String("tinyint")))
        return InputType::checkBox;
    if (dataType.contains(QLatin1String("enum")) && value::find(d, "columnType")
        && descriptor::text(d, "columnType").contains(QLatin1String("enum"))) {
        // Strips the column type down to its values: "enum('OPEN','CLOSED')" becomes
        // "OPEN,CLOSED", which gives the keys OPEN and CLOSED. Without a column type that mentions
        // enum, the field falls through to the tests below.
        QString values = descriptor::text(d, "columnType");
        for (const char *drop : {"enum", "(", ")", "'"})
            values.remove(QLatin1String(drop));
        for (const QString &item : values.split(QLatin1Char(','))) {
            const QString key = item.trimmed();
            selectMap[key.toStdString()] = StringExtension::snakeToCapitalize(key).trimmed().toStdString();
        }
        return InputType::select;
    }
    if (dataType.endsWith(QLatin1String("int")) || dataType.contains(QLatin1String("number"))
        || dataType.contains(QLatin1String("numeric")))
        return InputType::number;
    // Reached when the data type settled nothing. The name is lower-cased, so "startTime" and
    // "start_time" are both found by their ending.
    const QString lower = fieldName.toLower();
    if (lower.endsWith(QLatin1String("time")))
        return InputType::dateTime;
    if (lower.endsWith(QLatin1String("date")))
        return InputType::date;
    return InputType::textField;
}

// Works in order through name, label, input kind, keys, audit handling, group, descriptor
// overrides and special cases, then fills the field. A step moved up or down can change which rule
// wins, above all for `readOnly`, `required` and `inputType`, which are set in several places.
std::optional<MenuFormField> getFormField(const Value &d, int sequence, const std::optional<QString> &moduleShort,
                                          const QString &applicationCode, std::optional<EntityType> localSchemaKind)
{
    const bool localSchema = localSchemaKind.has_value();
    const std::optional<QString> columnName = givenText(d, "columnName");
    if (!columnName)
        return std::nullopt;
    std::optional<QString> named;
    // With this kind the name is used exactly as written, so the raw value must be a string; a
    // number or other type is refused. Every other kind, and no kind at all, converts the name to
    // camel case.
    if (localSchemaKind == EntityType::local) {
        const Value *raw = value::find(d, "columnName");
        if (!raw || !raw->is_string())
            throw GenerationError(QStringLiteral("The column name %1 is not a text").arg(*columnName));
        named = *columnName;
    } else {
        named = StringExtension::snakeToCamelCase(*columnName);
    }
    if (!named || named->toLower() == QLatin1String("efid"))
        return std::nullopt;
    const QString fieldName = *named;

    const QString words = foundation::getCapitalWords(fieldName);
    // Tested on the column name, so the underscore is required. The first two characters are
    // dropped from the label only; title and description keep the full words.
    const bool vv = columnName->toLower().startsWith(QLatin1String("vv_"));
    QString label = vv ? words.mid(2) : words;
    if (moduleShort && StringExtension::isNotNull(*moduleShort) && label.startsWith(*moduleShort))
        label = label.mid(moduleShort->size()).trimmed();

    Value selectMap = Value::object();
    bool required = false;
    bool readOnly = false;
    std::optional<InputType> inputType;
    // A kind named here keeps inputTypeOf from running, so an enum column's values are then not
    // read from its column type.
    if (const auto named = givenText(d, "inputType"))
        inputType = MenuFormFieldIntegrator::getInputTypeFromString(*named);

    if (const auto list = givenText(d, "selectList"))
        selectMap = readSelectList(*list);

    // These three name tests replace even the kind given by the descriptor. The remaining names
    // are derived only when no kind is known yet.
    if (fieldName.startsWith(QLatin1String("is_")))
        inputType = InputType::switchField;
    else if (fieldName.endsWith(QLatin1String("_date")))
        inputType = InputType::date;
    else if (fieldName.endsWith(QLatin1String("_time")))
        inputType = InputType::dateTime;
    else if (!inputType)
        inputType = inputTypeOf(fieldName, d, selectMap, localSchema);

    const QString upperColumn = columnName->toUpper();
    // Any one of the four signs is enough: the column key, the primary column's name, the index
    // name, or the explicit flag.
    const bool primaryKey = upperIs(d, "columnKey", QStringLiteral("PRI"))
        || upperIs(d, "primaryColumnName", upperColumn) || upperIs(d, "indexName", QStringLiteral("PRIMARY"))
        || (given(d, "isPrimary") && flag(d, "isPrimary"));
    if (primaryKey)
        readOnly = true;
    const bool uniqueKey = upperIs(d, "columnKey", QStringLiteral("UNI")) || upperIs(d, "columnKey", QStringLiteral("MUL"))
        || upperIs(d, "indexName", upperColumn) || upperIs(d, "indexName", QStringLiteral("UNIQUE"));

    bool notCopied = primaryKey;
    QString defaultValue;
    int place = sequence;
    // There is no break on purpose of the count: each entry that matches moves the field another
    // 5000 back. With sequence 30, "creationDate" matches once and gets 5030, while
    // "lastUpdatedBy" stands twice and gets 10030. The comparison ignores case but auditDefault
    // does not, so a name in unusual case is moved yet gets no token.
    for (const QString &audit : generation_tables::auditColumnNames()) {
        if (audit.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        readOnly = true;
        notCopied = true;
        place += 5000;
        if (const QString token = auditDefault(fieldName, localSchema); !token.isEmpty())
            defaultValue = token;
    }

    if (upperIs(d, "isNullable", QStringLiteral("NO")) || (localSchema && descriptor::text(d, "isNullable") == QLatin1String("1")))
        required = true;
    const std::optional<int> maxLength = maximumLength(d);
    // A key column is normally not nullable, so the test above would have made this read-only
    // field required.
    if (primaryKey) {
        required = false;
        readOnly = true;
        notCopied = true;
    }

    QString group;
    // The group comes from the first source that has one: the descriptor, then the configuration
    // columns (local schema only), then the words in the name, then DEFAULT.
    if (const auto navGroup = givenText(d, localSchema ? "fieldGroup" : "navGroup")) {
        group = *navGroup;
    } else if (const auto ofColumn = localSchema ? configurationColumnGroup(fieldName) : std::nullopt) {
        group = *ofColumn;
    } else if (const auto fromWords = wordGroup(fieldName)) {
        group = *fromWords;
        // Only a REFERENCE found through the name's words changes these flags. The same group
        // named by the descriptor or by the configuration columns leaves them alone.
        if (group == QLatin1String("REFERENCE")) {
            required = false;
            readOnly = true;
        }
    } else {
        group = QStringLiteral("DEFAULT");
    }

    auto textOf = [&](std::string_view key) { return givenText(d, key).value_or(QString()); };
    const QString sourceFieldName = textOf("sourceFieldName");
    const QString parentFieldName = textOf("parentFieldName");
    const QString fieldFormula = textOf("fieldFormula");
    const QString validationFormula = textOf("validationFormula");
    const QString controlField = textOf("controlField");
    const QString javaScriptFunction = textOf("javaScriptFunction");
    // The descriptor's default replaces an audit token set above.
    if (const auto value = givenText(d, "defaultValue"))
        defaultValue = *value;

    // From here the descriptor may reverse what keys, audit names and the group have set, in both
    // directions: a given false makes an audit field editable unless a later rule locks it again.
    if (given(d, "isNotCopied"))
        notCopied = flag(d, "isNotCopied");
    if (given(d, "isReadonly"))
        readOnly = flag(d, "isReadonly");

    bool foreignKey = flag(d, "isForeignKey");
    const bool hidden = flag(d, "isHidden");
    bool notPosted = flag(d, "isNotPosted");
    const bool confirmationRequired = flag(d, "isConfirmationRequired");
    const bool requiredInSearch = flag(d, "isRequiredInSearch");
    const bool inTransient = flag(d, "isIntransient");
    const bool readOnlyAfterInsert = flag(d, "isReadonlyAfterInsert");
    // True unless the descriptor gives the flag and it is false, so a missing key means the field
    // is posted.
    bool postedOnPatch = !(given(d, "isPostedOnPatch") && !flag(d, "isPostedOnPatch"));

    bool disabled = false;
    // Giving "isDisabled" at all, even as false, skips the status branch, so the names listed
    // there are then not forced to read-only by it.
    if (given(d, "isDisabled")) {
        disabled = flag(d, "isDisabled");
    } else if (fieldName == QLatin1String("approvalStatus") || fieldName == QLatin1String("docStatus")
               || fieldName == QLatin1String("accountingStatus") || fieldName == QLatin1String("transferStatus")) {
        disabled = true;
        readOnly = true;
        notCopied = true;
        inputType = InputType::text;
    }
    // Comes after "isReadonly" has been read, so a vv_ column stays read-only even when the
    // descriptor says otherwise.
    if (vv) {
        readOnly = true;
        required = false;
        notPosted = true;
        postedOnPatch = false;
    }
    if (primaryKey)
        notPosted = true;
    // The last word on `required`: it overrides nullability, the primary key, the REFERENCE group
    // and the vv_ rule.
    if (given(d, "isRequired"))
        required = flag(d, "isRequired");
    // A read-only field shows plain text, so its select list is emptied. This has to precede the
    // select test below, which would otherwise turn a read-only local field with a list back into
    // a select.
    if (readOnly) {
        selectMap = Value::object();
        inputType = InputType::text;
    }
    if (localSchema && selectMap.is_object() && !selectMap.empty())
        inputType = InputType::select;
    const bool printable = !readOnly && !hidden && !notPosted && !inTransient;
    // Taken from the field name, not from the descriptor's column name.
    const QString dbColumnName = StringExtension::camelToSnake(fieldName);
    if (!foreignKey && generation_tables::foreignKeyNames().contains(fieldName))
        foreignKey = true;
    // Replaces the sequence outright, whatever the caller passed.
    if (fieldName == QLatin1String("lineSeq"))
        place = 5;
    else if (fieldName == QLatin1String("lineNum"))
        place = 6;

    MenuFormField field(fieldName);
    field.label = label;
    field.title = words;
    field.description = words;
    field.applicationCode = applicationCode;
    field.fieldGroup = group;
    field.inputType = inputType;
    field.sequence = place;
    field.isPrimaryKey = primaryKey;
    field.isForeignKey = foreignKey;
    field.isRequired = required;
    field.maxLength = maxLength;
    field.isNotCopied = notCopied;
    field.isReadonly = readOnly;
    field.isUniqueKey = uniqueKey;
    field.defaultValue = defaultValue;
    // The map is moved from here, so anything that inspects `selectMap` has to stand above this
    // line.
    field.selectList = std::make_shared<Value>(std::move(selectMap));
    field.fieldFormula = fieldFormula;
    field.isNotPosted = notPosted;
    field.isPostedOnPatch = postedOnPatch;
    field.isHidden = hidden;
    field.isIntransient = inTransient;
    field.isConfirmationRequired = confirmationRequired;
    field.isRequiredInSearch = requiredInSearch;
    field.javaScriptFunction = javaScriptFunction;
    field.isReadonlyAfterInsert = readOnlyAfterInsert;
    field.validationFormula = validationFormula;
    field.isDisabled = disabled;
    field.isPrintable = printable;
    field.dbColumnName = dbColumnName;
    field.sourceFieldName = sourceFieldName;
    field.parentFieldName = parentFieldName;
    field.controlFieldStr = controlField;

    const auto referencedTable = givenText(d, "referencedTableName");
    const auto referencedColumn = givenText(d, "referencedColumnName");
    // Both names are needed. The reference wins over the kind and the locks settled above, so even
    // a primary key or vv_ column becomes an editable list of values. Members not set here, such
    // as isPrintable, isNotPosted and isRequired, keep their earlier values.
    if (referencedTable && referencedColumn) {
        const QString selectPath = StringExtension::snakeToPascalCase(*referencedTable);
        field.isForeignKey = true;
        field.lovHrefPath = selectPath;
        field.selectPathCode = selectPath;
        field.inputType = InputType::defferedSelect;
        field.selectPathCodeFieldName = StringExtension::snakeToCamelCase(*referencedColumn);
        field.isReadonly = false;
        field.isDisabled = false;
        field.isPostedOnPatch = true;
    }
    return field;
}

} // namespace FieldDerivation
