#include "core/dashboard/message_tiles.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/dashboard/dashboard_reads.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/module_group.h"
#include "core/net/entity_address.h"
#include "core/net/rest_result.h"
#include "core/rules/formula_field.h"

#include <QJsonDocument>

#include <exception>

Q_LOGGING_CATEGORY(lcMessageTiles, "pontum.dashboard.messages")

namespace MessageTiles {
namespace {

bool tileTextIsSet(const std::optional<QString> &text)
{
    return text && StringExtension::isNotNull(*text);
}

// The rows of a reply: a 200 reply's "items" as the kind reads them, or a map that has "items".
Value tileRowsOfReply(const std::optional<RestResponse> &reply, std::optional<EntityType> kind)
{
    if (!reply || reply->statusCode != 200)
        return Value();
    Value decoded;
    try {
        decoded = Value::parse(reply->body.toStdString());
    } catch (const std::exception &) {
        return Value();
    }
    if (decoded.is_object() && decoded.contains("items") && decoded["items"].is_array())
        return decoded["items"];
    const Value rows = net::getDataFromRestResult(decoded, kind);
    return rows.is_object() && rows.contains("items") ? rows["items"] : Value();
}

bool tileHasRows(const Value &v)
{
    return v.is_array() && !v.empty();
}

QCoro::Task<Value> fetchTileRows(std::shared_ptr<AppInstance> connectorInstance, RestAddress address,
                             std::optional<EntityType> kind)
{
    const std::shared_ptr<RestService> connector = RestService::init(std::move(connectorInstance));
    auto request = connector->get(std::move(address), ReadBudget::page());
    std::optional<RestResponse> reply = co_await std::move(request);
    // A reply of thousands of records takes longer to decode than a frame: a pool thread does it.
    auto decoding = task::offThread([reply = std::move(reply), kind] { return tileRowsOfReply(reply, kind); });
    Value rows = co_await std::move(decoding);
    co_return rows;
}

QCoro::Task<Value> externalRecords(MessageBox box, std::shared_ptr<AppInstance> instance)
{
    const QString address = box.pathUrl.value_or(QString());
    CacheState &cache = CacheState::instance();
    if (tileHasRows(cache.genericDataCacheWithUrl.value(address)))
        co_return cache.genericDataCacheWithUrl.value(address);
    // The address is an outside service, not a configured one: it is read where it was written,
    // with no credential of any instance.
    // A service that cannot be reached shows no rows, as before; one whose answer is past the
    // read's budget says so.
    Value rows;
    std::exception_ptr pastBudget;
    if (const std::optional<net::OpenAddress> open = net::OpenAddress::typedByUser(address)) {
        std::optional<RestResponse> reply;
        try {
            auto reading = RestService::sendWithoutCredentials("GET", *open, std::nullopt, ReadBudget::page());
            reply = co_await std::move(reading);
        } catch (const ReadCutOffError &) {
            pastBudget = std::current_exception();
        } catch (const HttpError &) {
        }
        if (pastBudget)
            std::rethrow_exception(pastBudget);
        rows = tileRowsOfReply(reply, instance ? instance->type : std::nullopt);
    }
    CacheState::instance().genericDataCacheWithUrl.insert(address, rows);
    co_return rows;
}

QCoro::Task<Value> addressRecords(std::shared_ptr<AppInstance> instance, QString address)
{
    CacheState &cache = CacheState::instance();
    if (tileHasRows(cache.genericDataCacheWithUrl.value(address)))
        co_return cache.genericDataCacheWithUrl.value(address);
    // The tile's configured path on its entity's address: read only on the instance's hosts.
    const std::optional<net::RequestAddress> target =
        instance ? net::RequestAddress::ofStoredAddress(*instance, nullptr, ConfiguredAddress::fromConfiguration(address))
                 : std::nullopt;
    auto fetch = fetchTileRows(instance, target, instance ? instance->type : std::nullopt);
    const Value rows = co_await std::move(fetch);
    CacheState::instance().genericDataCacheWithUrl.insert(address, rows);
    co_return rows;
}

// The rows of one of the app's own tables, read from the database: there is no server to ask.
QCoro::Task<Value> localRecords(QString table)
{
    auto reading = LocalDataRepository::newSearchRecordsAwaited(Value::object(), table, std::nullopt, std::nullopt,
                                                                Value::object(), std::nullopt);
    std::vector<Value> rows = co_await std::move(reading);
    Value list = Value::array();
    for (Value &row : rows)
        list.push_back(std::move(row));
    co_return list;
}

QString tileValueText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// The tile's single text: the formula over a document whose lines are the records, each line made
// around its own record (a line's formula reads it, SUM and COUNT walk the lines), so that every
// record is read and copied once, whatever their number.
QString tileFormulaText(const QString &formula, const Value &records, const std::optional<QString> &entityPath,
                        const std::shared_ptr<EntityDefinition> &entityDefinition)
{
    FormHeader::AllParams params;
    params.formData = std::make_shared<Value>(Value::object());
    params.entityPath = entityPath;
    params.entityDefinition = entityDefinition;
    auto header = FormHeader::allParams(std::move(params));
    auto lines = std::make_shared<FormHeader::Lines>();
    lines->reserve(records.size());
    for (const Value &record : records)
        lines->push_back(FormHeader::withCopyHolding(*header, std::make_shared<Value>(record)));
    header->formLines = lines;
    (*header->formData)["items"] = records;
    FormulaField field;
    field.fieldFormula = formula;
    return tileValueText(field.getValueFromFieldFormula(FormAction::onPrint, header));
}

QString tileMultiLineText(const QString &formula, const MessageBox &box, const Value &records)
{
    const Value *list = &records;
    if (tileTextIsSet(box.restDataKey) && !records.empty() && records.front().is_object())
        list = value::find(records.front(), toStd(*box.restDataKey));
    static const Value kNone = Value::array();
    if (!list || !list->is_array())
        list = &kNone;
    // The lines read their own record: the list is not copied into the document they come from.
    auto header = FormHeader::withData(std::make_shared<Value>(Value::object()));
    QString text;
    const std::size_t shown = std::min<std::size_t>(5, list->size());
    for (std::size_t i = 0; i < shown; ++i) {
        auto copy = FormHeader::withCopyHolding(*header, std::make_shared<Value>((*list)[i]));
        FormulaField field;
        field.fieldFormula = formula;
        text += QStringLiteral("\n ") + tileValueText(field.getValueFromFieldFormula(FormAction::onPrint, copy));
    }
    return text;
}

// A formula naming a default-value token ("QV_UNIQUE_ID", "QV_USER_ID", ...) reads the session's
// state, and a unique id advances it: that state belongs to the window's thread.
bool readsSessionState(const QString &formula)
{
    return formula.contains(QLatin1String("QV_"));
}

// What a pool thread computes: the text, and the records handed back (they were moved in, not
// copied). It reads nothing but what it was given.
struct ComputedText {
    std::optional<QString> text;
    Value records;
};

ComputedText textOver(const QString &formula, const MessageBox &box, Value records, const std::optional<QString> &entityPath,
                      const std::shared_ptr<EntityDefinition> &entityDefinition)
{
    ComputedText computed;
    if (!tileHasRows(records))
        computed.text = kNoData;
    else if (isMultiLine(box))
        computed.text = tileMultiLineText(formula, box, records);
    else
        computed.text = tileFormulaText(formula, records, entityPath, entityDefinition);
    computed.records = std::move(records);
    return computed;
}

} // namespace

int tileWidth(const MessageBox &box)
{
    return box.width && *box.width > 220 ? int(*box.width) : 220;
}

int tileHeight(const MessageBox &box)
{
    return box.height && *box.height > 180 ? int(*box.height) : 180;
}

bool isMultiLine(const MessageBox &box)
{
    return box.multiLineMessage == 1;
}

QString shownText(const std::optional<QString> &text)
{
    return tileTextIsSet(text) ? *text : kNoNewMessage;
}

std::shared_ptr<MenuPath> dataMenuPathFor(const MessageBox &box)
{
    Value values{{"path_url", toStd(box.pathUrl.value_or(QString()))}};
    if (tileTextIsSet(box.pathCode))
        values["path_code"] = toStd(*box.pathCode);
    std::vector<MenuPath> found = LocalDataRepository::searchRecordsAsObjects<MenuPath>(values, QStringLiteral("menu_path"),
                                                                                       Value::object(), true);
    if (found.empty())
        found = LocalDataRepository::searchRecordsAsObjects<MenuPath>(values, QStringLiteral("menu_path"));
    if (found.empty())
        return nullptr;
    return std::make_shared<MenuPath>(std::move(found.front()));
}

QCoro::Task<MessageTileText> computeText(MessageBox box, std::shared_ptr<AppInstance> instance)
{
    MessageTileText result;
    result.text = kNotDefined;
    try {
        if (tileTextIsSet(box.pathUrl) && tileTextIsSet(box.messageData)) {
            Value records;
            if (box.pathUrl->startsWith(QLatin1String("http")) && !tileTextIsSet(box.pathCode)) {
                auto fetch = externalRecords(box, instance);
                records = co_await std::move(fetch);
            } else if (std::shared_ptr<MenuPath> menuPath = dataMenuPathFor(box)) {
                result.dataMenuPath = menuPath;
                const EntityDefinition *definition = menuPath->entityDefinition.get();
                // A table of this device has no address: asking a server for it found nothing.
                if (definition && definition->entityType == EntityType::local) {
                    auto read = localRecords(definition->getTableName());
                    records = co_await std::move(read);
                } else if (const std::optional<QString> address =
                               net::getFullEntityUrl(instance.get(), definition, {.entityPath = box.pathUrl})) {
                    auto fetch = addressRecords(instance, *address);
                    records = co_await std::move(fetch);
                }
            }
            const QString formula = *box.messageData;
            std::optional<QString> entityPath;
            std::shared_ptr<EntityDefinition> entityDefinition;
            if (result.dataMenuPath) {
                entityPath = result.dataMenuPath->pathUrl;
                entityDefinition = result.dataMenuPath->entityDefinition;
            }
            ComputedText computed;
            if (readsSessionState(formula)) {
                computed = textOver(formula, box, std::move(records), entityPath, entityDefinition);
            } else {
                auto computing = task::offThread([formula, box, records = std::move(records), entityPath, entityDefinition]() mutable {
                    return textOver(formula, box, std::move(records), entityPath, entityDefinition);
                });
                computed = co_await std::move(computing);
            }
            result.text = std::move(computed.text);
            result.records = std::move(computed.records);
        } else if (tileTextIsSet(box.messageData)) {
            result.text = box.messageData;
        }
    } catch (const std::exception &e) {
        qCWarning(lcMessageTiles) << "message" << box.messageCode.value_or(QString()) << "failed:" << e.what();
        result.text = std::nullopt;
    }
    co_return result;
}

std::vector<MessageBox> messagesForModule(const std::shared_ptr<AppInstance> &instance,
                                          std::optional<ModuleGroupType> groupType)
{
    if (!groupType || !instance || !instance->applicationCode)
        return {};
    // One row per message: a message assigned through several groups is still one tile.
    return LocalDataRepository::getRecordsAsObjectsFromSQL<MessageBox>(
        QStringLiteral(
            "SELECT DISTINCT message_box.* FROM message_box "
            "JOIN module_group_assignment ON module_group_assignment.module_code = message_box.module_code "
            "JOIN module_group ON module_group.id = module_group_assignment.module_group_id "
            "WHERE message_box.application_code = ?1 "
            "AND (module_group.module_group_type = ?2 OR message_box.show_in_all_dashboards IN ('1', 'true', 1)) "
            "AND module_group.type = ?3 "
            "AND (message_box.show_in_dashboard IN ('1', 'true', 1) OR message_box.show_in_all_dashboards IN ('1', 'true', 1)) "
            "ORDER BY message_box.sequence DESC"),
        {toStd(*instance->applicationCode), toStd(ModuleGroupIntegrator::getModuleGroupTypeAsString(*groupType)),
         toStd(EntityDefinition::getEntityTypeAsString(instance->type).value_or(QString()))});
}

std::optional<QString> hideMessage(MessageBox &box)
{
    MessageBox hidden = box;
    hidden.showInDashboard = 0;
    hidden.showInNavigator = 0;
    const std::optional<Value> saved = LocalDataRepository::save(hidden, false);
    if (!saved)
        return kHideFailed + QStringLiteral("the database did not answer");
    if (saved->is_object() && saved->contains("error"))
        return kHideFailed + value::toQString((*saved)["error"]);
    box = hidden;
    return std::nullopt;
}

Value viewDataRows(const Value &records)
{
    return Value{{"items", records.is_array() ? records : Value::array()}};
}

} // namespace MessageTiles
