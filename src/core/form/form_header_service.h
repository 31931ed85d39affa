#pragma once

#include "core/form/form_header_repository_interface.h"
#include "core/form/form_header_service_interface.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class AppInstance;
class EntityDefinition;
class FormHeader;

// The one entry through which every screen reads, creates, saves, deletes, prints, exports and
// shares a business document. One service per open form, for an entity path, an instance and a
// cloud flag; it owns the document's repository (made by the installed repository factory) and
// chooses per back-end kind and event what each operation does.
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

    // Makes the document (none, by path, or by path and definition) and its repository. Throws
    // std::logic_error when no repository factory is installed or the factory makes none.
    explicit FormHeaderService(Params params);
    ~FormHeaderService() override;

    // The factory of the repositories of new services (not owned; null uninstalls). Answers the
    // previous one.
    static FormHeaderRepositoryFactory setRepositoryFactory(FormHeaderRepositoryFactory factory);
    [[nodiscard]] static FormHeaderRepositoryFactory repositoryFactory();

    // The reuse-cache key of a document loaded through an instance: "<instance code>|<kind>|<path>".
    [[nodiscard]] static QString cacheKey(const std::optional<QString> &instanceCode, std::optional<EntityType> kind,
                                          const std::optional<QString> &entityPath);

    [[nodiscard]] std::shared_ptr<FormHeader> formHeader() const override { return m_formHeader; }
    // Also points the repository at the document: the two never work on different documents.
    void setFormHeader(std::shared_ptr<FormHeader> formHeader) override;
    void setEvent(const FormHeaderEvent &event) override;
    [[nodiscard]] std::optional<QString> instanceCode() const override;
    [[nodiscard]] const std::optional<FormHeaderEvent> &event() const { return m_event; }
    [[nodiscard]] const std::shared_ptr<AppInstance> &appInstance() const { return m_appInstance; }
    [[nodiscard]] FormHeaderRepositoryInterface &repository() const { return *m_repository; }

    QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                  JsCallPoint callPoint) override;
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData() override;
    QCoro::Task<FormHeaderState> createFormHeaderData() override;
    // Adds the tabs and child documents of the entity's child menu paths to the document.
    QCoro::Task<void> findAndSetOtherTabsForNewEntityAction();
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData() override;
    QCoro::Task<bool> updateEntityDefinition() override;

    // What a back-end delete answered: the reply's body, or whether it went through.
    using DeleteAnswer = std::variant<QString, bool>;
    // The local delete's outcome (absent when nothing could be decided), the back-end delete's
    // answer, or false for a kind that deletes nothing.
    QCoro::Task<std::optional<DeleteAnswer>> deleteFormHeaderData();
    // Deletes the document on its own instance (else the kind's only signed-in instance), sending
    // the entity tag it was read with. Throws when no instance can be told, when the kind offers
    // no delete, and when the back end answers status 400 or above.
    QCoro::Task<DeleteAnswer> deleteForExternalEntities();
    QCoro::Task<QString> deleteFromSearchResultScreen() override;

    QCoro::Task<QString> printFormHeaderData() override;
    QCoro::Task<QString> shareFormHeaderData() override;
    QCoro::Task<QString> exportFormHeaderData() override;

    [[nodiscard]] QString toString() const override;

private:
    [[nodiscard]] std::shared_ptr<FormHeader> requireDocument() const;
    // The instance whose cache entries this service reads and writes.
    [[nodiscard]] std::optional<QString> cacheInstanceCode(const FormHeader &document) const;
    [[nodiscard]] QString cacheKeyOf(const FormHeader &document) const;
    QCoro::Task<std::shared_ptr<FormHeader>> fetchFromBackEnd(const FormHeader &document);
    QCoro::Task<void> loadLocal();
    QCoro::Task<void> loadFromBackEndOrCache();
    void applyEventEffects();
    void rememberLoaded(const std::shared_ptr<FormHeader> &document) const;
    QCoro::Task<void> prepareNewRecord();

    std::shared_ptr<FormHeader> m_formHeader;
    std::unique_ptr<FormHeaderRepositoryInterface> m_repository;
    std::optional<bool> m_isCloud;
    std::optional<FormHeaderEvent> m_event;
    std::shared_ptr<AppInstance> m_appInstance;
};
