#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class MenuPath;
class FormHeader;

// Loads the data of one child tab of an open document: header values, lines under "items" and,
// for a new document, the links to its child forms. Works out the line entity, then the address,
// reads it through the instance's connector or the local database, and tidies the answer.
// Serves one load and is dropped; it changes the child document as it goes (entity definition,
// menu path, entity path, view mode, element names).
class RestCloud {
public:
    RestCloud(std::shared_ptr<FormHeader> formHeader, std::shared_ptr<FormHeader> childFormHeader,
              QString childName, std::shared_ptr<AppInstance> appInstance = {});

    // The form data map of the tab. Each reading road absorbs its own failures (answering what it
    // had, usually the empty map), except the SAP road: a tab its server refused or that could not
    // be read fails with the reason, which the child document carries as its loadingFailed
    // status. Without a child document (outside the form-only road) and on an SAP reply that
    // holds no record (no "d", no V4 "value" or entity) it fails too. The load runs on a copy of
    // this object held by its own frame, so the caller may drop this one while it runs.
    [[nodiscard]] QCoro::Task<Value> getAndSetCloudEntityDataAsMap() const;

    [[nodiscard]] const std::shared_ptr<AppInstance> &appInstance() const { return m_appInstance; }

private:
    static QCoro::Task<Value> loadIn(RestCloud self);
    QCoro::Task<Value> load();
    QCoro::Task<std::shared_ptr<EntityDefinition>> getFormLineEntity();
    [[nodiscard]] std::optional<QString> getPathLinkForChildData(const std::shared_ptr<EntityDefinition> &lineEntity) const;
    QCoro::Task<Value> getFormData(std::optional<QString> address, std::shared_ptr<EntityDefinition> lineEntity);
    QCoro::Task<Value> getFormDataForSAP(std::optional<QString> address, std::shared_ptr<AppInstance> instance);
    QCoro::Task<Value> getFormDataForOracleCloudSimilar(std::optional<QString> address,
                                                        std::shared_ptr<EntityDefinition> lineEntity,
                                                        std::shared_ptr<AppInstance> instance);
    QCoro::Task<Value> getFormDataForOthers(std::optional<QString> address, std::shared_ptr<AppInstance> instance,
                                            std::shared_ptr<EntityDefinition> lineEntity);
    // The tab's own address as its road made it (held by the child document): the tab is read
    // there as it is, never at an address made again from its text. Absent without one.
    [[nodiscard]] std::optional<net::RequestAddress> heldTabAddress() const;
    QCoro::Task<Value> getFormDataFromAddress(net::RequestAddress address);
    QCoro::Task<Value> getFormDataFromAddress(ConfiguredAddress address);
    Value getFormDataForLocal(const QString &link);
    Value getReturnDataForNewForm();
    void updateNotCopiedFields(const std::shared_ptr<EntityDefinition> &lineEntity, Value &data);
    Value updateEntityDefinition(Value data);
    void updateChildFormEntityPath(const Value &data);

    [[nodiscard]] FormHeader &child() const;
    [[nodiscard]] std::optional<EntityType> parentKind() const;

    std::shared_ptr<FormHeader> m_formHeader;
    std::shared_ptr<FormHeader> m_childFormHeader;
    QString m_childName;
    std::shared_ptr<AppInstance> m_appInstance;
};
