#include "core/lov/lov_cloud.h"

#include "core/connectors/http_error.h"

#include "core/connectors/rest_response.h"
#include "core/foundation/back_end_profile.h"
#include "core/loader/rest_cloud_gateway.h"
#include "core/lov/lov_cache.h"
#include "core/lov/lov_cache_keys.h"
#include "core/lov/lov_rest_rows.h"
#include "core/lov/static_lov_values.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/net/paging_params.h"

#include <QStringList>

#include <stdexcept>

namespace {

std::optional<Value> answerOf(const Value &cached)
{
    if (cached.is_null())
        return std::nullopt;
    return cached;
}

bool isHtml(const RestResponse &response)
{
    const auto it = response.headers.constFind(QStringLiteral("content-type"));
    return it != response.headers.cend() && it->contains(QLatin1String("text/html"));
}

// The statuses that say nothing about the list itself: who asked, or how the server is doing.
bool isRefusal(int status)
{
    return status == 401 || status == 403 || status == 407 || status == 408 || status == 429 || status >= 500 ||
           status == 0;
}

Value decodeOrThrow(const QString &body)
{
    std::optional<Value> decoded = value::parse(body);
    if (!decoded)
        throw std::runtime_error("the list of values reply is not JSON");
    return std::move(*decoded);
}

} // namespace

LovCloud::LovCloud(std::shared_ptr<AppInstance> appInstance, std::shared_ptr<EntityDefinition> entityDefinition,
                   std::shared_ptr<MenuPath> menuPath)
    : m_appInstance(std::move(appInstance)), m_entityDefinition(std::move(entityDefinition)),
      m_menuPath(std::move(menuPath))
{
}

QCoro::Task<std::optional<Value>> LovCloud::findLOVValue(QString fieldName, std::optional<QString> entityPath,
                                                         std::optional<QString> fieldLabel,
                                                         std::optional<EntityType> lovEntityType)
{
    return findIn(*this, std::move(fieldName), std::move(entityPath), std::move(fieldLabel), lovEntityType);
}

QCoro::Task<std::optional<Value>> LovCloud::findIn(LovCloud self, QString fieldName, std::optional<QString> entityPath,
                                                   std::optional<QString> fieldLabel,
                                                   std::optional<EntityType> lovEntityType)
{
    if (!fieldLabel || fieldLabel->isEmpty())
        fieldLabel = fieldName;

    QStringList keys;
    if (self.m_appInstance)
        keys.append(LovCacheKeys::forInstanceAndPath(self.m_appInstance->instanceCode, entityPath, fieldName));
    keys.append(LovCacheKeys::forPath(entityPath, fieldName));
    if (self.m_appInstance)
        keys.append(LovCacheKeys::forInstance(self.m_appInstance->instanceCode, fieldName));
    for (const QString &key : keys) {
        if (const std::optional<Value> cached = LovCache::find(key))
            co_return answerOf(*cached);
    }

    if (StaticLovValues::isLookedUp(fieldName)) {
        Value lists = StaticLovValues::findLov(fieldName, entityPath);
        for (const auto &[name, list] : lists.items())
            LovCache::store(QString::fromStdString(name), list);
        co_return lists;
    }

    if (lovEntityType && self.m_appInstance) {
        // The list entity comes from the field's list_of_value row, not from the asking entity.
        // A named query: GCC 12 destroys a braced temporary inside a co_await expression twice.
        OthersQuery query{.fieldName = fieldName,
                          .labelColumns = fieldLabel,
                          .instanceCode = self.m_appInstance->instanceCode,
                          .entityType = lovEntityType};
        co_return co_await self.getLovValueForOthers(std::move(query));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Value>> LovCloud::getLovValueFromPathCode(QString dbFieldName, QString entityPathOfLov,
                                                                    std::optional<QString> labelColumns,
                                                                    QString fieldName,
                                                                    std::optional<QString> instanceCode)
{
    return fromPathCodeIn(*this, std::move(dbFieldName), std::move(entityPathOfLov), std::move(labelColumns),
                          std::move(fieldName), std::move(instanceCode));
}

QCoro::Task<std::optional<Value>> LovCloud::fromPathCodeIn(LovCloud self, QString dbFieldName, QString entityPathOfLov,
                                                           std::optional<QString> labelColumns, QString fieldName,
                                                           std::optional<QString> instanceCode)
{
    if (!self.m_appInstance)
        co_return std::nullopt;
    OthersQuery query{.fieldName = fieldName,
                      .labelColumns = labelColumns,
                      .instanceCode = instanceCode,
                      .dbFieldName = dbFieldName,
                      .entityPathOfLov = entityPathOfLov,
                      .searchFromPathCode = true};
    co_return co_await self.getLovValueForOthers(std::move(query));
}

QCoro::Task<std::optional<Value>> LovCloud::getLovValueForOthers(OthersQuery query)
{
    const CacheState &states = CacheState::instance();
    if (!query.searchFromPathCode && states.lovFieldNames.contains(query.fieldName)) {
        for (const std::shared_ptr<ListOfValue> &row : states.lovList) {
            if (row && row->formFieldName == query.fieldName) {
                query.entityPathOfLov = row->entityPath;
                query.dbFieldName = row->dbFieldName;
                break;
            }
        }
    }
    const QString entityPathOfLov = query.entityPathOfLov.value_or(query.fieldName);
    const QString dbFieldName = query.dbFieldName.value_or(query.fieldName);
    const std::optional<QString> ownCode = m_appInstance ? m_appInstance->instanceCode : std::nullopt;

    for (const QString &key : {LovCacheKeys::forInstanceAndPath(ownCode, entityPathOfLov, query.fieldName),
                               LovCacheKeys::forPath(entityPathOfLov, query.fieldName),
                               LovCacheKeys::forInstance(ownCode, query.fieldName)}) {
        if (const std::optional<Value> cached = LovCache::find(key))
            co_return answerOf(*cached);
    }

    std::optional<Value> list;
    if (const std::optional<QString> address = listAddress(entityPathOfLov, dbFieldName)) {
        if (const std::optional<Value> data = co_await fetchListData(*address))
            list = findLovValuesFromRestData(query.labelColumns, dbFieldName, m_appInstance->type, *data);
    }

    const QString writeKey = query.instanceCode
                                 ? LovCacheKeys::forInstanceAndPath(query.instanceCode, entityPathOfLov, query.fieldName)
                                 : LovCacheKeys::forPath(entityPathOfLov, query.fieldName);
    LovCache::store(writeKey, list ? *list : Value(nullptr));
    if (!query.searchFromPathCode)
        addExtraLovValues(query.fieldName);
    co_return list;
}

std::optional<QString> LovCloud::listAddress(const QString &entityPathOfLov, const QString &dbFieldName) const
{
    const std::optional<EntityType> instanceType = m_appInstance->type;
    const backend::Profile &profile = backend::profile(instanceType);
    std::optional<QString> module;
    if (m_entityDefinition && m_entityDefinition->entityModule)
        module = m_entityDefinition->entityModule;
    else if (profile.defaultModule)
        module = QString::fromLatin1(profile.defaultModule);
    const bool dontUseEntityModule = profile.listsAtServiceRoot && !m_menuPath;
    const std::optional<QString> address =
        net::getFullEntityUrl(m_appInstance.get(), m_entityDefinition.get(),
                                      {.dontUseEntityModule = dontUseEntityModule,
                                       .entityModule = module,
                                       .entityPath = entityPathOfLov,
                                       .entityType = instanceType});
    if (!address)
        return std::nullopt;
    return net::getPathWithLimitAndOrderBy(*address, instanceType, dbFieldName);
}

QCoro::Task<std::optional<Value>> LovCloud::fetchListData(QString address)
{
    // The list's address is written from the configuration (listAddress: the entity's address
    // with the kind's limit and order).
    auto reading = RestCloudGateway::getCollection(m_appInstance, ConfiguredAddress::fromConfiguration(address));
    const std::optional<RestResponse> reply = co_await std::move(reading);
    if (!reply)
        co_return std::nullopt;
    if (backend::profile(m_appInstance->type).listRepliesAlwaysJson) {
        // Such an error reply is JSON too: read as a list it would be cached as an empty one and
        // never asked again. It fails instead, and nothing is cached.
        if (!reply->isSuccess())
            throw HttpError::fromResponse(*reply);
        co_return decodeOrThrow(reply->body);
    }
    // A refused or failed read (a sign-in that is not done yet, an expired session answered with
    // its login page, a server that is down) is no answer about the list: it fails and nothing is
    // cached, so the list is asked for again once the user is signed in.
    if (isRefusal(reply->statusCode))
        throw HttpError::fromResponse(*reply);
    if (isHtml(*reply))
        throw HttpError(reply->statusCode, QStringLiteral("The server answered the list of values with a web page"));
    if (reply->statusCode != 200 || reply->body.isEmpty())
        co_return std::nullopt;
    co_return decodeOrThrow(reply->body);
}

Value LovCloud::findLovValuesFromRestData(const std::optional<QString> &labelColumns, const QString &dbFieldName,
                                          std::optional<EntityType> kind, const Value &reply) const
{
    const std::optional<EntityType> shapeKind = m_entityDefinition ? m_entityDefinition->entityType : kind;
    return LovRestRows::lovValues(labelColumns, dbFieldName, shapeKind, reply);
}

void addExtraLovValues(const QString &fieldName)
{
    if (fieldName != QLatin1String("TransactionType"))
        return;
    std::optional<Value> list = LovCache::find(fieldName);
    if (!list || !list->is_object())
        return;
    (*list)["DELIVER"] = "Deliver";
    (*list)["ACCEPT"] = "Accept";
    (*list)["REJECT"] = "Reject";
    (*list)["RETURNS"] = "Return";
    (*list)["CORRECTIONS"] = "Correction";
    LovCache::store(fieldName, *list);
}
