#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class MenuPath;

// Resolves the list of values of one form field (stored value -> label, in source order) from,
// in turn, the run-long cache, the built-in lists and a GET of the list's entity through the
// instance's connector, shaped by the field's list_of_value row. What the back end answers is
// cached for the whole run, including "nothing"; a read that was refused or failed is no answer:
// it raises and leaves the cache alone, so the list is asked for again later.
//
// Made per look-up and dropped; all three parts may be absent. Without an instance it never sends
// a request.
class LovCloud {
public:
    explicit LovCloud(std::shared_ptr<AppInstance> appInstance = {},
                      std::shared_ptr<EntityDefinition> entityDefinition = {}, std::shared_ptr<MenuPath> menuPath = {});

    // The list of a field; for a built-in field the map from field name to list of every field
    // that shares it (possibly empty); absent for "nothing". Connector errors and undecodable
    // replies propagate and leave the cache alone.
    QCoro::Task<std::optional<Value>> findLOVValue(QString fieldName, std::optional<QString> entityPath = {},
                                                   std::optional<QString> fieldLabel = {},
                                                   std::optional<EntityType> lovEntityType = {});

    // The list of a field chosen by its path code: the list entity and value column are given,
    // not taken from list_of_value. Asks the back end unless the cache holds the key.
    QCoro::Task<std::optional<Value>> getLovValueFromPathCode(QString dbFieldName, QString entityPathOfLov,
                                                              std::optional<QString> labelColumns, QString fieldName,
                                                              std::optional<QString> instanceCode);

    // The list of values of a decoded reply, read in the shape of the definition's kind when the
    // look-up has a definition, else of the given kind.
    [[nodiscard]] Value findLovValuesFromRestData(const std::optional<QString> &labelColumns,
                                                  const QString &dbFieldName, std::optional<EntityType> kind,
                                                  const Value &reply) const;

private:
    // The look-ups run on a copy of the LovCloud held by their own frame, so a caller may drop
    // its LovCloud while a request is in flight.
    static QCoro::Task<std::optional<Value>> findIn(LovCloud self, QString fieldName, std::optional<QString> entityPath,
                                                    std::optional<QString> fieldLabel,
                                                    std::optional<EntityType> lovEntityType);
    static QCoro::Task<std::optional<Value>> fromPathCodeIn(LovCloud self, QString dbFieldName,
                                                            QString entityPathOfLov,
                                                            std::optional<QString> labelColumns, QString fieldName,
                                                            std::optional<QString> instanceCode);

    struct OthersQuery {
        QString fieldName;
        std::optional<QString> labelColumns;
        std::optional<QString> instanceCode;
        std::optional<QString> dbFieldName;
        std::optional<QString> entityPathOfLov;
        std::optional<EntityType> entityType;
        bool searchFromPathCode = false;
    };

    QCoro::Task<std::optional<Value>> getLovValueForOthers(OthersQuery query);
    [[nodiscard]] std::optional<QString> listAddress(const QString &entityPathOfLov, const QString &dbFieldName) const;
    // The decoded data of the reply to a list GET, or absent when the reply carries none.
    QCoro::Task<std::optional<Value>> fetchListData(QString address);

    std::shared_ptr<AppInstance> m_appInstance;
    std::shared_ptr<EntityDefinition> m_entityDefinition;
    std::shared_ptr<MenuPath> m_menuPath;
};

// Adds the fixed transaction types to the cached bare "TransactionType" list, when there is one.
void addExtraLovValues(const QString &fieldName);
