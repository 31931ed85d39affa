#include "core/metadata/entity_definition.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/str_to_enum.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/record_reads.h"

#include <QHash>
#include <QLoggingCategory>

#include <typeinfo>

Q_LOGGING_CATEGORY(lcEntityDefinition, "pontum.metadata.entitydefinition")

using namespace record_reads;
using StringExtension::isNotNull;

namespace {

// Text of a loosely typed value: texts as they are, other scalars in their text form. Objects
// and arrays are not texts: answers false and the field keeps its value.
bool looseText(const Value &v, std::optional<QString> &out)
{
    if (v.is_object() || v.is_array())
        return false;
    out = v.is_null() ? std::nullopt : std::optional(value::toQString(v));
    return true;
}

QStringList textsOf(const Value &array)
{
    QStringList out;
    for (const Value &entry : array)
        out << value::toQString(entry);
    return out;
}

std::shared_ptr<EntityDefinition::OptionalTexts> optionalTextsOf(const Value &array)
{
    auto out = std::make_shared<EntityDefinition::OptionalTexts>();
    for (const Value &entry : array)
        out->append(entry.is_null() ? std::nullopt : std::optional(value::toQString(entry)));
    return out;
}

Value arrayOf(const std::shared_ptr<EntityDefinition::OptionalTexts> &list)
{
    if (!list)
        return nullptr;
    Value array = Value::array();
    for (const auto &entry : *list)
        array.push_back(optionalText(entry));
    return array;
}

Value arrayOf(const std::shared_ptr<QStringList> &list)
{
    if (!list)
        return nullptr;
    Value array = Value::array();
    for (const QString &entry : *list)
        array.push_back(entry.toStdString());
    return array;
}

std::optional<int> optionalInt(const Value &v)
{
    const auto n = numericInt(&v);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

// Form fields arrive as an array of field objects, or as the JSON text of one (the stored form).
std::shared_ptr<EntityDefinition::FieldList> formFieldsOf(const Value &v)
{
    Value array;
    if (v.is_array())
        array = v;
    else if (v.is_string() && isNotNull(value::toQString(v))) {
        const auto decoded = value::parse(value::toQString(v));
        if (!decoded || !decoded->is_array())
            return nullptr;
        array = *decoded;
    } else
        return nullptr;
    auto fields = std::make_shared<EntityDefinition::FieldList>();
    for (const Value &entry : array)
        fields->append(entry.is_object() ? std::make_shared<MenuFormField>(MenuFormField::fromMap(entry)) : nullptr);
    return fields;
}

using record::printed;
QString printed(const std::shared_ptr<Value> &v) { return v ? value::dump(*v) : QStringLiteral("null"); }
QString printed(const std::shared_ptr<QStringList> &list)
{
    return list ? QLatin1Char('[') + list->join(QStringLiteral(", ")) + QLatin1Char(']') : QStringLiteral("null");
}
QString printed(const std::shared_ptr<EntityDefinition::OptionalTexts> &list)
{
    if (!list)
        return QStringLiteral("null");
    QStringList out;
    for (const auto &entry : *list)
        out << printed(entry);
    return QLatin1Char('[') + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}
QString printed(const std::shared_ptr<EntityDefinition::FieldList> &list)
{
    if (!list)
        return QStringLiteral("null");
    QStringList out;
    for (const auto &field : *list)
        out << (field ? QStringLiteral("MenuFormField(%1)").arg(printed(field->name)) : QStringLiteral("null"));
    return QLatin1Char('[') + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

EntityDefinition::EntityDefinition(std::optional<QString> entityPath_, std::optional<QString> entityModule_,
                                   std::optional<EntityType> entityType_,
                                   std::optional<EntityHierarchyType> entityHierarchyType_,
                                   std::optional<QString> entityName_, std::shared_ptr<FieldList> formFields_)
    : entityPath(entityPath_), initialEntityPath(entityPath_), entityModule(std::move(entityModule_)),
      entityType(entityType_), entityName(std::move(entityName_)), formFields(std::move(formFields_)),
      entityHierarchyType(entityHierarchyType_)
{
}

EntityDefinition EntityDefinition::noParams(const Params &p)
{
    EntityDefinition d;
    d.alternateHost = p.alternateHost;
    d.applicationCode = p.applicationCode;
    d.baseTableName = p.baseTableName;
    d.defaultDisplay = p.defaultDisplay;
    d.elementCount = p.elementCount;
    d.elementNames = p.elementNames;
    d.enableSingleFormSubmission = p.enableSingleFormSubmission;
    d.entityHierarchyType = p.entityHierarchyType;
    d.entityInstanceCode = p.entityInstanceCode;
    d.entityModule = p.entityModule;
    d.entityName = p.entityName;
    d.entityParentPathCode = p.entityParentPathCode;
    d.entityPath = p.entityPath;
    d.initialEntityPath = p.entityPath;
    d.entityPathCode = p.entityPathCode;
    d.entityType = p.entityType;
    d.formFields = p.formFields;
    d.menuPathCode = p.menuPathCode;
    d.parentEntityPath = p.parentEntityPath;
    d.pathPreFix = p.pathPreFix;
    d.pathType = p.pathType;
    d.pathUrlAsChild = p.pathUrlAsChild;
    d.postPathCodeInDb = p.postPathCodeInDb;
    d.postUrl = p.postUrl;
    d.restTableName = p.restTableName;
    d.resultDisplay = p.resultDisplay;
    d.usePathFromDataToPost = p.usePathFromDataToPost;
    return d;
}

EntityDefinition EntityDefinition::readerDefaults()
{
    EntityDefinition d;
    d.entityHierarchyType = EntityHierarchyType::parent;
    d.formFields = std::make_shared<FieldList>();
    d.elementNames = std::make_shared<OptionalTexts>();
    d.boolElements = std::make_shared<QStringList>();
    d.selectElements = std::make_shared<QStringList>();
    d.elementValues = std::make_shared<OptionalTexts>();
    d.links = std::make_shared<Value>(Value::array());
    d.lovValues = std::make_shared<Value>(Value::object());
    return d;
}

void EntityDefinition::readEntry(const std::string &key, const Value &v)
{
    struct TextKey {
        const char *key;
        std::optional<QString> EntityDefinition::*member;
    };
    static const TextKey textKeys[] = {
        {"pathUrlAsChild", &EntityDefinition::pathUrlAsChild},
        {"pathPreFix", &EntityDefinition::pathPreFix},
        {"alternateHost", &EntityDefinition::alternateHost},
        {"applicationCode", &EntityDefinition::applicationCode},
        {"postUrl", &EntityDefinition::postUrl},
        {"parentEntityPath", &EntityDefinition::parentEntityPath},
        {"entityPathCode", &EntityDefinition::entityPathCode},
        {"entityParentPathCode", &EntityDefinition::entityParentPathCode},
        {"entityInstanceCode", &EntityDefinition::entityInstanceCode},
        {"resultDisplay", &EntityDefinition::resultDisplay},
        {"pathType", &EntityDefinition::pathType},
        {"entityName", &EntityDefinition::entityName},
        {"entityModule", &EntityDefinition::entityModule},
        {"restTableName", &EntityDefinition::restTableName},
        {"baseTableName", &EntityDefinition::baseTableName},
        {"postPathCode", &EntityDefinition::postPathCodeInDb},
    };
    struct AllowKey {
        const char *key;
        std::optional<int> EntityDefinition::*member;
    };
    static const AllowKey allowKeys[] = {{"allowGet", &EntityDefinition::allowGet},
                                         {"allowPost", &EntityDefinition::allowPost},
                                         {"allowPatch", &EntityDefinition::allowPatch},
                                         {"allowDelete", &EntityDefinition::allowDelete}};

    if (key == "entityPath") {
        if (looseText(v, entityPath))
            initialEntityPath = entityPath;
        return;
    }
    for (const TextKey &text : textKeys) {
        if (key == text.key) {
            looseText(v, this->*text.member);
            return;
        }
    }
    for (const AllowKey &allow : allowKeys) {
        if (key == allow.key) {
            if (CommonUtils::isNumeric(v))
                this->*allow.member = optionalInt(v);
            return;
        }
    }
    if (key == "usePathFromDataToPost") {
        usePathFromDataToPost = optionalInt(v);
    } else if (key == "enableSingleFormSubmission") {
        enableSingleFormSubmission = optionalInt(v);
    } else if (key == "elementCount") {
        elementCount = optionalInt(v);
    } else if (key == "entityType") {
        entityType = getEntityTypeFromString(v.is_string() ? std::optional(value::toQString(v)) : std::nullopt);
    } else if (key == "entityHierarchyType") {
        entityHierarchyType =
            getEntityHierarchyType(v.is_string() ? std::optional(value::toQString(v)) : std::nullopt);
    } else if (key == "defaultDisplay") {
        // Absent stays absent: a stored null is a definition without a default display.
        defaultDisplay = v.is_null() ? std::nullopt : std::optional(StrToEnum::getFormDisplayType(value::toQString(v)));
    } else if (key == "boolElements" || key == "selectElements") {
        // A stored null is a list the definition did not have; it reads back as absent.
        auto &member = key == "boolElements" ? boolElements : selectElements;
        if (v.is_array())
            member = std::make_shared<QStringList>(textsOf(v));
        else if (v.is_null())
            member.reset();
    } else if (key == "elementNames") {
        if (v.is_array()) {
            if (!elementNames)
                elementNames = std::make_shared<OptionalTexts>();
            for (const Value &entry : v)
                elementNames->append(entry.is_null() ? std::nullopt : std::optional(value::toQString(entry)));
            elementValues = std::make_shared<OptionalTexts>(elementNames->size());
        } else if (v.is_null())
            elementNames.reset();
    } else if (key == "elementValues") {
        if (v.is_array())
            elementValues = optionalTextsOf(v);
        else if (v.is_null())
            elementValues.reset();
    } else if (key == "links") {
        if (v.is_array() && !v.empty())
            links = std::make_shared<Value>(v);
        else if (v.is_null())
            links.reset();
    } else if (key == "lovValues") {
        if (v.is_object())
            lovValues = std::make_shared<Value>(v);
        else if (v.is_null())
            lovValues.reset();
    } else if (key == "selectedAction") {
        selectedAction = v;
    } else if (key == "formFields") {
        if (auto fields = formFieldsOf(v))
            formFields = std::move(fields);
    }
}

EntityDefinition EntityDefinition::fromMap(const Value &map)
{
    EntityDefinition d = readerDefaults();
    if (!map.is_object())
        return d;
    for (const auto &[key, v] : map.items())
        d.readEntry(key, v);
    return d;
}

EntityDefinition EntityDefinition::fromString(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return readerDefaults();
    EntityDefinition d = readerDefaults();
    const auto decoded = value::parse(*text);
    if (!decoded) {
        qCDebug(lcEntityDefinition).noquote() << "EntityDefinition.fromString error: not JSON :" << *text;
    } else if (const Value *entity = value::find(*decoded, "entity"); entity && entity->is_object()) {
        d = fromMap(*entity);
    }
    // A stored definition that never said otherwise is neither single-form nor data-addressed.
    if (!d.enableSingleFormSubmission)
        d.enableSingleFormSubmission = 0;
    if (!d.usePathFromDataToPost)
        d.usePathFromDataToPost = 0;
    return d;
}

EntityDefinition EntityDefinition::withSharedFields(const EntityDefinition &other)
{
    EntityDefinition d = other;
    d.entityName.reset();
    d.postUrlList.reset();
    d.postPathCode.reset();
    d.singleFormSubmissionEnabled = false;
    d.tabName = QStringLiteral("Entity");
    d.formFields = std::make_shared<FieldList>(other.formFields ? *other.formFields : FieldList{});
    return d;
}

EntityDefinition EntityDefinition::withCopy(const EntityDefinition &other)
{
    EntityDefinition d = withSharedFields(other);
    for (auto &field : *d.formFields) {
        if (field)
            field = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
    }
    return d;
}

std::optional<EntityType> EntityDefinition::getEntityTypeFromString(const std::optional<QString> &text)
{
    if (!text || !isNotNull(*text))
        return std::nullopt;
    const auto type = parseEnum<EntityType>(text->trimmed());
    if (!type || backend::profile(*type).menuEntryOnly)
        return std::nullopt;
    return type;
}

std::optional<QString> EntityDefinition::getEntityTypeAsString(std::optional<EntityType> type)
{
    if (!type || backend::profile(*type).menuEntryOnly)
        return std::nullopt;
    return toValue(*type);
}

std::optional<EntityHierarchyType> EntityDefinition::getEntityHierarchyType(const std::optional<QString> &text)
{
    return text ? parseEnum<EntityHierarchyType>(*text) : std::nullopt;
}

Value EntityDefinition::toMapForDb() const
{
    Value map = Value::object();
    map["entityPath"] = optionalText(entityPath);
    map["pathUrlAsChild"] = optionalText(pathUrlAsChild);
    map["alternateHost"] = optionalText(alternateHost);
    map["applicationCode"] = optionalText(applicationCode);
    map["pathPreFix"] = optionalText(pathPreFix);
    map["parentEntityPath"] = optionalText(parentEntityPath);
    map["entityInstanceCode"] = optionalText(entityInstanceCode);
    map["enableSingleFormSubmission"] = optionalNumber(enableSingleFormSubmission);
    map["usePathFromDataToPost"] = optionalNumber(usePathFromDataToPost);
    map["entityModule"] = optionalText(entityModule);
    map["resultDisplay"] = optionalText(resultDisplay);
    map["allowGet"] = optionalNumber(allowGet);
    map["allowDelete"] = optionalNumber(allowDelete);
    map["allowPatch"] = optionalNumber(allowPatch);
    map["allowPost"] = optionalNumber(allowPost);
    map["pathType"] = optionalText(pathType);
    map["postUrl"] = optionalText(postUrl);
    map["postPathCode"] = optionalText(postPathCodeInDb);
    map["entityType"] = toValue(entityType).toStdString();
    QString fieldsText;
    if (formFields && !formFields->isEmpty()) {
        QStringList texts;
        for (const auto &field : *formFields)
            texts << (field ? field->toStringForDbInArray() : QStringLiteral("null"));
        fieldsText = QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    map["formFields"] = fieldsText.toStdString();
    map["entityName"] = optionalText(entityName);
    map["elementCount"] = optionalNumber(elementCount);
    map["elementNames"] = arrayOf(elementNames);
    map["boolElements"] = arrayOf(boolElements);
    map["selectElements"] = arrayOf(selectElements);
    map["elementValues"] = arrayOf(elementValues);
    map["links"] = links ? *links : Value(nullptr);
    map["lovValues"] = lovValues ? *lovValues : Value(nullptr);
    map["selectedAction"] = selectedAction;
    // Written so that a store/load round trip keeps everything the definition holds.
    map["entityHierarchyType"] = entityHierarchyType ? Value(toValue(*entityHierarchyType).toStdString()) : Value();
    map["restTableName"] = optionalText(restTableName);
    map["baseTableName"] = optionalText(baseTableName);
    map["defaultDisplay"] = defaultDisplay ? Value(toValue(*defaultDisplay).toStdString()) : Value();
    map["entityPathCode"] = optionalText(entityPathCode);
    map["entityParentPathCode"] = optionalText(entityParentPathCode);
    return map;
}

QString EntityDefinition::entityForDb() const
{
    Value wrapper = Value::object();
    wrapper["entity"] = toMapForDb();
    return value::dump(wrapper);
}

Value EntityDefinition::toMapForJs() const
{
    Value map = toMapForDb();
    QStringList texts;
    if (formFields) {
        for (const auto &field : *formFields) {
            if (field)
                texts << field->toStringForJsInArray();
        }
    }
    // An empty list stays a JSON array so that scripts can always parse the text.
    map["formFields"] =
        (QStringLiteral("{\"fieldData\": [") + texts.join(QLatin1Char(',')) + QStringLiteral("] }")).toStdString();
    return map;
}

void EntityDefinition::setElementNamesFromFormFields()
{
    if (!formFields)
        return;
    auto names = std::make_shared<OptionalTexts>();
    for (const auto &field : *formFields)
        names->append(field ? field->name : std::nullopt);
    elementNames = std::move(names);
}

QString EntityDefinition::getTableName() const
{
    if (!entityPath)
        return {};
    const QString &path = *entityPath;
    if (path.contains(QStringLiteral("__")))
        return path.mid(path.lastIndexOf(QStringLiteral("__")) + 2);
    if (path.contains(QLatin1Char('?')))
        return path.left(path.indexOf(QLatin1Char('?')));
    return path;
}

Value EntityDefinition::getPostUrlMap(const QStringList &inventoryTransactionTypes,
                                      const std::optional<QStringList> &ebsInventoryTransactionTypes)
{
    Value map = Value::object();
    auto put = [&map](const QString &key, const QString &v) { map[key.toStdString()] = v.toStdString(); };
    if (!postUrlList)
        postUrlList = postUrl;
    const QChar comma(QLatin1Char(','));
    const bool codesHaveComma = postPathCodeInDb && postPathCodeInDb->contains(comma);

    if (postUrlList && postUrlList->contains(comma)) {
        const QStringList codes = codesHaveComma ? postPathCodeInDb->split(comma) : QStringList();
        const QStringList addresses = postUrlList->split(comma);
        for (qsizetype i = 0; i < addresses.size(); ++i)
            put(i < codes.size() ? codes.at(i) : addresses.at(i), addresses.at(i));
    } else if (!codesHaveComma) {
        if (!postUrlList || *postUrlList == QLatin1String("null") || postUrlList->isEmpty())
            return map;
        const QString &address = *postUrlList;
        if (address == QLatin1String("inventoryTransactions-transactionLines")
            || address == QLatin1String("inventoryTransactions")) {
            if (inventoryTransactionTypes.isEmpty())
                put(address, address);
            for (const QString &type : inventoryTransactionTypes)
                put(type, type);
        } else if (address == QLatin1String("MtlTransactionsInterfaceInvQveo")) {
            if (!postPathCodeInDb) {
                for (const QString &type : ebsInventoryTransactionTypes.value_or(QStringList()))
                    put(type, type);
            } else
                put(*postPathCodeInDb, address);
        } else {
            put(postPathCodeInDb.value_or(address), address);
        }
    } else {
        const QStringList codes = postPathCodeInDb->split(comma);
        if (postUrl && postUrl->contains(comma)) {
            const QStringList addresses = postUrl->split(comma);
            for (qsizetype i = 0; i < addresses.size(); ++i)
                put(i < codes.size() ? codes.at(i) : *postUrl, addresses.at(i));
        } else {
            for (const QString &code : codes)
                put(code, foundation::getCapitalWords(code));
        }
    }
    return map;
}

Value EntityDefinition::getPostUrlMap()
{
    const CacheState &state = CacheState::instance();
    return getPostUrlMap(state.inventoryTransactionTypes, state.ebsInventoryTransactionTypes);
}

bool operator==(const EntityDefinition &a, const EntityDefinition &b)
{
    // Lists and maps compare by identity: two definitions read separately are different objects
    // even with the same content.
    return typeid(a) == typeid(b) && a.entityPath == b.entityPath && a.parentEntityPath == b.parentEntityPath
        && a.entityInstanceCode == b.entityInstanceCode
        && a.enableSingleFormSubmission == b.enableSingleFormSubmission
        && a.usePathFromDataToPost == b.usePathFromDataToPost && a.postUrl == b.postUrl
        && a.postUrlList == b.postUrlList && a.postPathCodeInDb == b.postPathCodeInDb
        && a.resultDisplay == b.resultDisplay && a.pathType == b.pathType && a.entityModule == b.entityModule
        && a.entityType == b.entityType && a.elementCount == b.elementCount && a.entityName == b.entityName
        && a.formFields == b.formFields && a.elementNames == b.elementNames && a.boolElements == b.boolElements
        && a.selectElements == b.selectElements && a.elementValues == b.elementValues && a.links == b.links
        && a.lovValues == b.lovValues && a.entityHierarchyType == b.entityHierarchyType
        && a.errorMessage == b.errorMessage;
}

size_t EntityDefinition::hashCode() const
{
    auto h = [](const std::optional<QString> &t) { return t ? qHash(*t) : size_t(0); };
    auto hi = [](const std::optional<int> &n) { return n ? qHash(*n) : size_t(0); };
    auto hp = [](const auto &p) { return std::hash<const void *>()(p.get()); };
    return h(entityPath) ^ h(parentEntityPath) ^ h(entityInstanceCode) ^ hi(enableSingleFormSubmission)
        ^ hi(usePathFromDataToPost) ^ h(postUrl) ^ h(postUrlList) ^ h(postPathCodeInDb) ^ h(resultDisplay)
        ^ h(pathType) ^ h(entityModule) ^ (entityType ? qHash(static_cast<int>(*entityType)) + 1 : 0)
        ^ hi(elementCount) ^ h(entityName) ^ hp(formFields) ^ hp(elementNames) ^ hp(boolElements)
        ^ hp(selectElements) ^ hp(elementValues) ^ hp(links) ^ hp(lovValues)
        ^ (entityHierarchyType ? qHash(static_cast<int>(*entityHierarchyType)) + 1 : 0) ^ h(errorMessage)
        ^ qHash(tabName);
}

QString EntityDefinition::toString() const
{
    return QStringLiteral("EntityDefinition{entityPath: ") + printed(entityPath)
        + QStringLiteral(", parentEntityPath: ") + printed(parentEntityPath)
        + QStringLiteral(",  entityModule: ") + printed(entityModule) + QStringLiteral(", postUrl: ")
        + printed(postUrl) + QStringLiteral(", links: ") + printed(links) + QStringLiteral(", entityType: ")
        + (entityType ? toFullText(*entityType) : QStringLiteral("null")) + QStringLiteral(", elementCount: ")
        + printed(elementCount) + QStringLiteral(", entityName: ") + printed(entityName)
        + QStringLiteral(", formFields: ") + printed(formFields) + QStringLiteral(", elementNames: ")
        + printed(elementNames) + QStringLiteral(", boolElements: ") + printed(boolElements)
        + QStringLiteral(", selectElements: ") + printed(selectElements) + QStringLiteral(", elementValues: ")
        + printed(elementValues) + QStringLiteral(", lovValues: ") + printed(lovValues)
        + QStringLiteral(", entityHierarchyType: ")
        + (entityHierarchyType ? toFullText(*entityHierarchyType) : QStringLiteral("null"))
        + QStringLiteral(", errorMessage: ") + printed(errorMessage) + QStringLiteral(", tabName: ") + tabName
        + QLatin1Char('}');
}
