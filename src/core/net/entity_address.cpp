#include "core/net/entity_address.h"
#include "core/net/request_address.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/alternate_hosts.h"
#include "core/session/host_address.h"
#include "core/net/url_encoding.h"
#include "core/session/settings_state.h"

#include <QRegularExpression>

namespace net {

namespace {

bool hasText(const std::optional<QString> &text) { return text && !text->isEmpty(); }

QString withSlash(const QString &text)
{
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

std::optional<QString> applicationBasePath(const AppInstance *instance)
{
    if (!instance || !instance->application || !instance->application->basePath)
        return std::nullopt;
    return *instance->application->basePath;
}

QString quickBooksCompany(const AppInstance *instance)
{
    if (instance) {
        const Value *realm = value::find(instance->oauthParameters, "realmId");
        if (realm && !realm->is_null())
            return value::toQString(*realm);
    }
    return SettingsState::instance().quickBookDefaultCompany;
}

std::optional<QString> entityPathOf(const EntityDefinition *definition, const FullEntityUrlOptions &options)
{
    if (hasText(options.entityPath))
        return options.entityPath;
    if (definition && hasText(definition->initialEntityPath))
        return definition->initialEntityPath;
    if (definition && hasText(definition->entityPath))
        return definition->entityPath;
    return std::nullopt;
}

std::optional<QString> hostOf(const AppInstance *instance, const EntityDefinition *definition)
{
    if (definition && definition->alternateHost && StringExtension::isNotNull(*definition->alternateHost) &&
        !backend::profile(definition->entityType).ignoresAlternateHost) {
        // The configuration sends this instance's entity there: its credentials may follow.
        if (instance)
            AlternateHosts::allow(instance->id, *definition->alternateHost);
        return withSlash(*definition->alternateHost);
    }
    // The one host rule of every address: a port held apart from the host name is never dropped.
    if (instance && instance->hostName)
        return withSlash(*session::getHostDetails(instance->type.value_or(EntityType::Others), instance));
    return std::nullopt;
}

// Oracle Cloud's REST resources of a module: host (ending with "/") module "/resources/" base API "/".
QString oracleResources(const QString &host, const QString &module, const QString &baseApi)
{
    return host + module + QStringLiteral("/resources/") + baseApi + QLatin1Char('/');
}

// Host, module and the kind's own segments, ready for prefix and path; absent for the kinds that
// address a module no other way, and for Oracle Cloud without an instance (no base API).
std::optional<QString> moduleBase(EntityType kind, const QString &host, const QString &module,
                                  const AppInstance *instance)
{
    switch (backend::profile(kind).address) {
    case backend::AddressShape::oracleResources:
        if (!instance)
            return std::nullopt;
        return oracleResources(host, module, instance->baseApi.value_or(QString()));
    case backend::AddressShape::salesForceObjects:
        return host + module + QStringLiteral("/sobjects/");
    case backend::AddressShape::quickBooksCompany:
        // The company arrives with the OAuth redirect: one path segment, whatever it holds.
        return host + module + QStringLiteral("/company/") + UrlEncoding::encodeComponent(quickBooksCompany(instance)) +
               QLatin1Char('/');
    case backend::AddressShape::hostAndPath:
    case backend::AddressShape::tableName:
    case backend::AddressShape::sapService:
        return std::nullopt;
    }
    return std::nullopt;
}

const EntityDefinition::FieldList &keyFieldsOf(EntityDefinition &definition)
{
    if (definition.keyFields && !definition.keyFields->isEmpty())
        return *definition.keyFields;
    EntityDefinition::FieldList keys;
    if (definition.formFields) {
        for (const auto &field : std::as_const(*definition.formFields)) {
            if (field && field->isPrimaryKey.value_or(false))
                keys.append(field);
        }
    }
    // Filled in place when a list exists, so copies sharing it see the keys too.
    if (definition.keyFields)
        *definition.keyFields = std::move(keys);
    else
        definition.keyFields = std::make_shared<EntityDefinition::FieldList>(std::move(keys));
    return *definition.keyFields;
}

bool isNumber(const Value &v)
{
    if (v.is_number())
        return true;
    if (!v.is_string())
        return false;
    // Only plain decimals stand bare in a key predicate; anything else could close it.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    return decimal.match(value::toQString(v)).hasMatch();
}

QString replaceQueryResource(QString url, const QString &entity)
{
    return url.replace(QStringLiteral("sobjects/") + entity, QStringLiteral("query"));
}

} // namespace

QString getPathPreFix(const EntityDefinition *definition, const AppInstance *appInstance)
{
    if (!definition) {
        const std::optional<QString> base = applicationBasePath(appInstance);
        return base ? *base + QLatin1Char('/') : QString();
    }
    const std::optional<QString> &prefix = definition->pathPreFix;
    switch (backend::profile(definition->entityType).pathPrefix) {
    case backend::PathPrefix::none:
        return {};
    case backend::PathPrefix::dataFolder:
        return QStringLiteral("data/");
    case backend::PathPrefix::definitionFolder:
        return hasText(prefix) ? withSlash(*prefix) : QString();
    case backend::PathPrefix::definitionOrApplication: {
        if (hasText(prefix))
            return withSlash(*prefix);
        const std::optional<QString> base = applicationBasePath(appInstance);
        return base ? *base + QLatin1Char('/') : QStringLiteral("ebs/");
    }
    case backend::PathPrefix::definitionAsIs:
        return prefix.value_or(QString());
    }
    return {};
}

std::optional<QString> getFullEntityUrl(const AppInstance *appInstance, const EntityDefinition *definition,
                                        const FullEntityUrlOptions &options)
{
    const auto namesTable = [](std::optional<EntityType> kind) {
        return kind && backend::profile(*kind).address == backend::AddressShape::tableName;
    };
    if ((definition && namesTable(definition->entityType)) || namesTable(options.entityType))
        return options.entityPath;

    const std::optional<QString> host = hostOf(appInstance, definition);
    const std::optional<QString> path = entityPathOf(definition, options);
    if (!host || !path)
        return std::nullopt;

    if (definition && definition->entityModule && StringExtension::isNotNull(*definition->entityModule) &&
        !options.dontUseEntityModule) {
        const EntityType kind = definition->entityType.value_or(EntityType::Others);
        const QString prefix = getPathPreFix(definition);
        if (backend::profile(kind).address == backend::AddressShape::sapService)
            return *host + prefix + *path;
        if (const auto base = moduleBase(kind, *host, *definition->entityModule, appInstance))
            return *base + prefix + *path;
        return *host + getPathPreFix(definition, appInstance) + *path;
    }

    if (!options.entityType || !options.entityModule || options.dontUseEntityModule)
        return *host + getPathPreFix(definition, appInstance) + *path;

    const QString prefix = getPathPreFix(definition);
    // The host already ends with "/", so this road's address holds "//" after it.
    if (backend::profile(*options.entityType).address == backend::AddressShape::sapService)
        return *host + QLatin1Char('/') + prefix + *path;
    if (const auto base = moduleBase(*options.entityType, *host, *options.entityModule, appInstance))
        return *base + prefix + *path;
    return std::nullopt;
}

std::optional<QString> getEntityFullURLForSAP(const std::optional<QString> &module, const QString &path)
{
    const std::optional<QString> host = session::getHostDetails(EntityType::sapHanaCloud);
    if (!host)
        return std::nullopt;
    if (!module || module->isEmpty())
        return *host + QLatin1Char('/') + path;
    return *host + QLatin1Char('/') + *module + QLatin1Char('/') + path;
}

std::optional<QString> getEntityFullURL(const std::optional<QString> &module, const QString &path,
                                        std::optional<EntityType> type)
{
    switch (backend::profile(type).session) {
    case backend::SessionRule::ownInstanceOnly: {
        const std::optional<QString> host = session::getHostDetails(*type);
        if (!host)
            return std::nullopt;
        return withSlash(*host) + path;
    }
    case backend::SessionRule::sapCloudLogin:
        return getEntityFullURLForSAP(module, path);
    case backend::SessionRule::instanceAuthorisation:
    case backend::SessionRule::oracleCloudLogin:
        break;
    }
    // Every other kind reads through the Oracle Cloud session.
    const std::optional<QString> host = session::getHostDetails(EntityType::oracleCloud);
    const std::optional<QString> baseApi = session::getOracleCloudBaseApi();
    if (!host || !baseApi)
        return std::nullopt;
    return oracleResources(withSlash(*host), module.value_or(QString()), *baseApi) + path;
}

std::optional<QString> getEntitySearchUrl(const AppInstance *appInstance, const EntityDefinition *definition,
                                          const std::optional<QString> &entityPath)
{
    std::optional<QString> url = getFullEntityUrl(appInstance, definition, {.entityPath = entityPath});
    if (!url || !definition)
        return url;
    if (backend::profile(definition->entityType).selectAllQuery) {
        const QString entity = entityPath ? *entityPath : definition->entityPath.value_or(QString());
        return replaceQueryResource(*url, entity);
    }
    return url;
}

std::optional<QString> getLovSearchUrl(const AppInstance *appInstance, const EntityDefinition *definition,
                                       const QString &entityName)
{
    const std::optional<QString> url = getFullEntityUrl(appInstance, definition, {.entityPath = entityName});
    if (!url || !definition)
        return url;
    const char *selectAll = backend::profile(definition->entityType).selectAllQuery;
    if (!selectAll)
        return url;
    // The entity name stands bare in the query text: only an identifier may.
    static const QRegularExpression identifier(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_]*")));
    if (!identifier.match(entityName).hasMatch())
        return std::nullopt;
    return replaceQueryResource(*url, entityName) + QStringLiteral("?q=") + QLatin1String(selectAll) +
           UrlEncoding::encodeComponent(entityName);
}

QString keyLiteral(const MenuFormField &field, const Value &value)
{
    const QString text = value::toQString(value);
    if (field.inputType == InputType::number && isNumber(value))
        return UrlEncoding::encodeComponent(text);
    return QLatin1Char('\'') + UrlEncoding::encodeComponent(UrlEncoding::odataLiteralBody(text)) + QLatin1Char('\'');
}

std::optional<QString> keyPredicate(EntityDefinition &definition, const Value &record)
{
    QStringList pairs;
    QString single;
    for (const auto &field : keyFieldsOf(definition)) {
        if (!field || !field->name)
            continue;
        const Value *v = value::find(record, toStd(*field->name));
        // A predicate missing a key would name another record, or none.
        if (!v || v->is_null() || v->is_object() || v->is_array() || value::toQString(*v).isEmpty())
            return std::nullopt;
        // A value a lenient server would read as a climb once it decodes its slashes names no record.
        if (!keySegment(value::toQString(*v)))
            return std::nullopt;
        single = keyLiteral(*field, *v);
        pairs.append(*field->name + QLatin1Char('=') + single);
    }
    if (pairs.isEmpty())
        return std::nullopt;
    return QLatin1Char('(') + (pairs.size() == 1 ? single : pairs.join(QLatin1Char(','))) + QLatin1Char(')');
}

std::optional<QString> keyValueOf(EntityDefinition &definition, const Value &record)
{
    std::optional<QString> key;
    for (const auto &field : keyFieldsOf(definition)) {
        if (!field || !field->name)
            continue;
        if (const Value *v = value::find(record, toStd(*field->name)); v && !v->is_null() && !v->is_object() && !v->is_array())
            key = value::toQString(*v);
    }
    return key;
}

std::optional<QString> getLinkForServiceNow(EntityDefinition &definition, const Value &record)
{
    const std::optional<QString> key = keyValueOf(definition, record);
    return key ? keySegment(*key) : std::nullopt;
}

std::optional<QString> getLinkForDynamics(EntityDefinition &definition, const Value &record)
{
    const auto encodedId = [&record] {
        const Value *id = value::find(record, "id");
        return UrlEncoding::odataKeyValue(id ? value::toQString(*id) : QString());
    };

    if (!backend::profile(definition.entityType).companyScoped) {
        QStringList pairs;
        for (const auto &field : keyFieldsOf(definition)) {
            if (!field || !field->name)
                continue;
            const Value *v = value::find(record, toStd(*field->name));
            if (!v)
                continue;
            pairs.append(*field->name + QLatin1Char('=') + keyLiteral(*field, *v));
        }
        if (pairs.isEmpty())
            return std::nullopt;
        return definition.entityPath.value_or(QString()) + QLatin1Char('(') + pairs.join(QLatin1Char(',')) +
               QLatin1Char(')');
    }

    const QString entity = definition.initialEntityPath.value_or(QString());
    if (entity == QStringLiteral("companies") || entity == QStringLiteral("company"))
        return entity + QLatin1Char('(') + encodedId() + QLatin1Char(')');
    const QString company = UrlEncoding::odataKeyValue(SettingsState::instance().d365bcCompanyId.value_or(QString()));
    return QStringLiteral("companies(") + company + QStringLiteral(")/") + entity + QLatin1Char('(') + encodedId() +
           QLatin1Char(')');
}

} // namespace net
