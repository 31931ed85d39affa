#include "core/lov/lov_gateway.h"

#include "core/db/db_connection.h"
#include "core/loader/rest_cloud_gateway.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/menu_path_query.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLovPreload)

namespace {

const QLatin1String kTypePrefix("EntityType.");

QString bareKind(const QString &text)
{
    return text.startsWith(kTypePrefix) ? text.mid(kTypePrefix.size()) : text;
}

QList<std::shared_ptr<ListOfValue>> listOfValuesWhere(const QString &sql, const SqlParams &params)
{
    QList<std::shared_ptr<ListOfValue>> records;
    try {
        const std::optional<std::vector<Value>> rows = DbConnection::instance().runSQL(sql, params);
        if (!rows)
            return records;
        for (const Value &row : *rows)
            records.append(std::make_shared<ListOfValue>(ListOfValue::fromMap(row)));
    } catch (const std::exception &e) {
        qCWarning(lcLovPreload, "reading list_of_value failed: %s", e.what());
    }
    return records;
}

} // namespace

namespace LovGateway {

QList<std::shared_ptr<ListOfValue>> allListOfValues()
{
    return listOfValuesWhere(QStringLiteral("SELECT * FROM list_of_value"), {});
}

QList<std::shared_ptr<ListOfValue>> listOfValuesOfKind(const QString &kindName)
{
    const QString bare = bareKind(kindName);
    return listOfValuesWhere(QStringLiteral("SELECT * FROM list_of_value WHERE type = ?1 OR type = ?2"),
                             {Value(bare.toStdString()), Value((kTypePrefix + bare).toStdString())});
}

QList<std::shared_ptr<MenuPath>> menuPathsOfCode(const QString &pathCode, const std::optional<QString> &kindText)
{
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    MenuPathQuery query = MenuPathQuery::byCode(pathCode);
    if (!kindText) {
        query.where(Condition::isNull(Column::type));
    } else {
        const QString bare = bareKind(*kindText);
        query.where(Condition::anyOf({Condition::equals(Column::type, Value(bare.toStdString())),
                                      Condition::equals(Column::type, Value((kTypePrefix + bare).toStdString()))}));
    }
    return RestCloudGateway::menuPaths(query);
}

} // namespace LovGateway
