#include "core/search/result_row_menu.h"

#include "core/foundation/enums.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/net/row_address.h"
#include "core/session/host_address.h"
#include "core/session/session_state.h"

namespace ResultRowMenu {
namespace {

bool rowMenuIsLocal(const EntityDefinition *definition)
{
    return definition && definition->entityType == EntityType::local;
}

QString rowMenuText(const Value *v)
{
    return v && !v->is_null() ? value::toQString(*v) : QString();
}

} // namespace

Rights rightsOf(const EntityDefinition *definition, const MenuPath *menuPath)
{
    if (!menuPath) {
        const bool local = rowMenuIsLocal(definition);
        return {local, local, local};
    }
    return {menuPath->allowGet == 1, menuPath->allowPost == 1, menuPath->allowDelete == 1};
}

std::vector<Entry> entries(const EntityDefinition *definition, const MenuPath *menuPath, bool selected)
{
    const Rights rights = rightsOf(definition, menuPath);
    std::vector<Entry> list{
        {EntryKind::action, FormAction::view, QStringLiteral("View"), QStringLiteral("remove_red_eye"), true},
        {EntryKind::action, FormAction::fetch, QStringLiteral("Fetch & View"), QStringLiteral("autorenew"), rights.get},
        {EntryKind::action, FormAction::duplicateHeader, QStringLiteral("Duplicate Row"), QStringLiteral("content_copy"),
         rights.post},
        {EntryKind::action, FormAction::delete_, QStringLiteral("Delete"), QStringLiteral("delete"), rights.del},
        {EntryKind::action, FormAction::resetEntity, QStringLiteral("Reset Entity"), QStringLiteral("reset_tv"), true},
        {EntryKind::action, FormAction::updateEntity, QStringLiteral("Update Entity"), QStringLiteral("update"), true},
    };
    if (definition && definition->entityPath == QStringLiteral("menu_path")) {
        list.push_back({EntryKind::action, FormAction::navigate, QStringLiteral("Navigate"), QStringLiteral("arrow_right"), true});
        list.push_back({EntryKind::action, FormAction::syncRestApiWithServer, QStringLiteral("Sync Server"),
                        QStringLiteral("publish"), true});
    }
    if (definition && definition->postUrl) {
        list.push_back({EntryKind::action, FormAction::navigateToPost, QStringLiteral("Post"), QStringLiteral("post_add"), true});
        list.push_back({EntryKind::divider, FormAction::view, QString(), QString(), true});
        if (selected)
            list.push_back({EntryKind::unSelectRow, FormAction::view, QStringLiteral("UnSelect"),
                            QStringLiteral("remove_circle_outline"), true});
        else
            list.push_back({EntryKind::selectRow, FormAction::view, QStringLiteral("Select"),
                            QStringLiteral("check_circle_outline"), true});
    }
    return list;
}

bool actionAllowed(FormAction action, const EntityDefinition *definition, const MenuPath *menuPath)
{
    const Rights rights = rightsOf(definition, menuPath);
    switch (action) {
    case FormAction::fetch: return rights.get;
    case FormAction::duplicate:
    case FormAction::duplicateHeader:
    case FormAction::add:
    case FormAction::addHeader: return rights.post;
    case FormAction::delete_: return rights.del;
    default: return true;
    }
}

QString refusalText(FormAction action)
{
    switch (action) {
    case FormAction::fetch: return QStringLiteral("Fetching this record is not allowed for this menu path");
    case FormAction::delete_: return QStringLiteral("Deleting records is not allowed for this menu path");
    default: return QStringLiteral("Creating records is not allowed for this menu path");
    }
}

bool opensThroughFormRoad(const EntityDefinition *definition)
{
    if (!definition || !definition->entityType)
        return false;
    switch (*definition->entityType) {
    case EntityType::oracleCloud:
    case EntityType::oracleCloudSimilar:
    case EntityType::local:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
    case EntityType::sapHana:
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness:
    case EntityType::serviceNow:
    case EntityType::salesForce:
    case EntityType::quickBooks: return true;
    default: return false;
    }
}

QString salesForceLink(const QString &hostName, const QString &attributeUrl)
{
    static const QString root = QStringLiteral("/services/data");
    QString host = hostName;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.endsWith(root, Qt::CaseInsensitive) && attributeUrl.startsWith(root, Qt::CaseInsensitive))
        host.chop(root.size());
    return host + attributeUrl;
}

// The instance's host as every address names it: a port held apart from the host name stays.
QString rowHostOf(const AppInstance *instance, const EntityDefinition &definition)
{
    if (!instance)
        return {};
    return session::getHostDetails(definition.entityType.value_or(EntityType::Others), instance).value_or(QString());
}

QString rowLink(EntityDefinition *definition, const Value &row, const AppInstance *instance)
{
    if (!definition || !definition->entityType || !row.is_object())
        return {};
    switch (*definition->entityType) {
    case EntityType::oracleCloud:
    case EntityType::oracleCloudSimilar: {
        const Value *link = value::find(row, "link");
        if (link && link->is_array() && !link->empty())
            return rowMenuText(value::find(link->front(), "href"));
        const Value *links = value::find(row, "links");
        if (links && links->is_array() && !links->empty())
            return rowMenuText(value::find(links->front(), "href"));
        return rowMenuText(value::find(row, "href"));
    }
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar: {
        // The row's own link (V2), its V4 id, else its keys: always on the instance's own host.
        const std::shared_ptr<AppInstance> signedIn = instance ? nullptr : SessionState::getAppInstance(definition->entityType);
        return RowAddress::of(row, *definition, instance ? instance : signedIn.get()).value_or(QString());
    }
    case EntityType::salesForce: {
        const Value *attributes = value::find(row, "attributes");
        if (!attributes || attributes->is_null())
            return {};
        const QString url = rowMenuText(value::find(*attributes, "url"));
        return salesForceLink(rowHostOf(instance, *definition), url);
    }
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness: return net::getLinkForDynamics(*definition, row).value_or(QString());
    case EntityType::serviceNow: {
        const std::optional<QString> key = net::getLinkForServiceNow(*definition, row);
        if (!key)
            return {};
        const QString host = rowHostOf(instance, *definition);
        const QString path = definition->entityPath.value_or(QString());
        if (StringExtension::isNotNull(definition->pathPreFix.value_or(QString())))
            return host + QLatin1Char('/') + *definition->pathPreFix + QLatin1Char('/') + path + QLatin1Char('/') + *key;
        return host + QLatin1Char('/') + path + QLatin1Char('/') + *key;
    }
    default: return {};
    }
}

std::optional<QString> ownErpKey(const Value &row)
{
    if (!row.is_object())
        return std::nullopt;
    const auto usable = [](const Value &v) -> std::optional<QString> {
        if (v.is_null() || v.is_array() || v.is_object())
            return std::nullopt;
        const QString text = value::toQString(v).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    for (const auto &[key, v] : row.items()) {
        if (QString::fromStdString(key).compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
            return usable(v);
    }
    for (const auto &[key, v] : row.items()) {
        const QString name = QString::fromStdString(key);
        if (name.endsWith(QStringLiteral("Id")) || name.endsWith(QStringLiteral("_id")))
            if (auto text = usable(v))
                return text;
    }
    return std::nullopt;
}

} // namespace ResultRowMenu
