#pragma once

#include "core/form/form_header_repository_interface.h"
#include "core/form/form_header_service_interface.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

class AppInstance;
class EntityDefinition;
class FormHeader;

// A delete the back end refused (status 400 or above, or a redirect): its status and what it said,
// for screens that show both.
class DeleteRefused : public std::runtime_error {
public:
    DeleteRefused(int status, QString body);
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString &body() const { return m_body; }

private:
    int m_status;
    QString m_body;
};

// The one entry through which every screen reads, creates, saves, deletes, prints, exports and
// shares a business document. One service per open form, for an entity path, an instance and a
// cloud flag; it owns the form's repository (made by the installed repository factory). Each
// operation takes the document (and the event) and answers the document that results; the road
// is chosen once per operation, from the document's back-end kind (a save: from the event's road).
//
// Documents loaded from a back end are kept in CacheState::formHeaderMap under the instance code,
// the kind and the entity path, so two instances with the same path never share a record. The
// reuse cache holds loaded records only: a new-record draft (create mode) never enters it, and a
// copy (Copy, CopyToNew) is made on a deep copy, never on the cached document.
//
// Lifetime: the service is shared (std::shared_ptr); a running operation keeps it alive.
class FormHeaderService : public FormHeaderServiceInterface, public std::enable_shared_from_this<FormHeaderService> {
public:
    struct Params {
        std::shared_ptr<AppInstance> appInstance;
        std::shared_ptr<EntityDefinition> entityDefinition;
        std::optional<QString> entityPath;
        std::optional<bool> isCloud;
    };

    // Makes the repository. Throws std::logic_error when no repository factory is installed or the
    // factory makes none.
    explicit FormHeaderService(Params params);
    ~FormHeaderService() override;

    // The factory of the repositories of new services (not owned; null uninstalls). Answers the
    // previous one.
    static FormHeaderRepositoryFactory setRepositoryFactory(FormHeaderRepositoryFactory factory);
    [[nodiscard]] static FormHeaderRepositoryFactory repositoryFactory();

    // The reuse-cache key of a document loaded through an instance: "<instance code>|<kind>|<path>".
    [[nodiscard]] static QString cacheKey(const std::optional<QString> &instanceCode, std::optional<EntityType> kind,
                                          const std::optional<QString> &entityPath);

    // Without a path: an empty document; with a path: a document for it (and the definition).
    [[nodiscard]] std::shared_ptr<FormHeader> newDocument() const override;
    [[nodiscard]] std::optional<QString> instanceCode() const override;
    [[nodiscard]] const std::shared_ptr<AppInstance> &appInstance() const { return m_appInstance; }
    [[nodiscard]] FormHeaderRepositoryInterface &repository() const { return *m_repository; }

    QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                  JsCallPoint callPoint) override;
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData(std::shared_ptr<FormHeader> document,
                                                               FormHeaderEvent event) override;
    QCoro::Task<FormHeaderState> createFormHeaderData(std::shared_ptr<FormHeader> document) override;
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData(std::shared_ptr<FormHeader> document,
                                                                UpdateFormHeaderEvent event) override;
    QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader> document) override;

    // What a back-end delete answered: the reply's body, or whether it went through.
    using DeleteAnswer = std::variant<QString, bool>;
    // The local delete's outcome (absent when nothing could be decided), the back-end delete's
    // answer, or false for a kind that deletes nothing.
    QCoro::Task<std::optional<DeleteAnswer>> deleteFormHeaderData(std::shared_ptr<FormHeader> document);
    // Deletes the document on its own instance (else the kind's only signed-in instance), sending
    // the entity tag it was read with. The address is the kind's address of the document, or
    // `ownAddress` when given (a child line's own link, as the rule made it). Throws when no instance can be told and
    // when the kind offers no delete; throws DeleteRefused when the back end answers anything
    // but a 2xx.
    QCoro::Task<DeleteAnswer> deleteForExternalEntities(std::shared_ptr<FormHeader> document,
                                                        std::optional<net::RequestAddress> ownAddress = std::nullopt);
    QCoro::Task<QString> deleteFromSearchResultScreen(std::shared_ptr<FormHeader> document) override;

    QCoro::Task<QString> printFormHeaderData(std::shared_ptr<FormHeader> document) override;
    QCoro::Task<QString> shareFormHeaderData(std::shared_ptr<FormHeader> document) override;
    QCoro::Task<QString> exportFormHeaderData(std::shared_ptr<FormHeader> document) override;

    [[nodiscard]] QString toString() const override;

private:
    using Road = FormHeaderRepositoryInterface::Road;

    // The instance whose cache entries this service reads and writes.
    [[nodiscard]] std::optional<QString> cacheInstanceCode(const FormHeader &document) const;
    [[nodiscard]] QString cacheKeyOf(const FormHeader &document) const;
    QCoro::Task<std::shared_ptr<FormHeader>> loadLocal(std::shared_ptr<FormHeader> document, FormHeaderEvent event);
    QCoro::Task<std::shared_ptr<FormHeader>> loadFromBackEndOrCache(Road road, std::shared_ptr<FormHeader> document,
                                                                    FormHeaderEvent event);
    void rememberLoaded(const std::shared_ptr<FormHeader> &document) const;
    // After a delete whose answer was cut off: the document and the copy kept for later opens of
    // the record (by its own path and by the address the delete went to) are marked uncertain.
    void markOutcomeUnknown(FormHeader &document, const QString &address) const;
    QCoro::Task<std::shared_ptr<FormHeader>> prepareNewRecord(Road road, std::shared_ptr<FormHeader> document);

    Params m_params;
    std::unique_ptr<FormHeaderRepositoryInterface> m_repository;
    std::shared_ptr<AppInstance> m_appInstance;
};
