#pragma once

#include "core/document/form_header.h"
#include "core/form/form_header_repository_interface.h"
#include "core/form/form_header_service.h"
#include "core/form/form_script_hooks.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/shell/global_states.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// What the fake repository of the form-service tests does and saw. One script per test.
struct FormRepositoryScript {
    QStringList calls;
    // Answers a fetch or save ("fetchOracleCloudEntityDetails", ...) for the repository's current
    // document; by default a new loaded document of the same entity, numbered by the fetches so far.
    std::function<std::shared_ptr<FormHeader>(const QString &operation, const std::shared_ptr<FormHeader> &current)> answer;
    std::optional<bool> localDeleteAnswer = true;
    std::optional<QString> entityTag;
    std::shared_ptr<FormHeader> lastCurrent;
    std::vector<std::shared_ptr<AppInstance>> instancesGiven;
    int fetches = 0;
};

inline FormRepositoryScript *g_formRepositoryScript = nullptr;

// Records each call in the script and answers what it says.
class RecordingFormRepository : public FormHeaderRepositoryInterface {
public:
    RecordingFormRepository(std::shared_ptr<FormHeader> document, std::shared_ptr<AppInstance> instance)
        : m_document(std::move(document)), m_instance(std::move(instance))
    {
    }
    std::shared_ptr<FormHeader> formHeader() const override { return m_document; }
    void setFormHeader(std::shared_ptr<FormHeader> formHeader) override { m_document = std::move(formHeader); }
    void setEvent(const std::optional<FormHeaderEvent> &) override {}
    std::shared_ptr<AppInstance> appInstance() const override { return m_instance; }

    QCoro::Task<std::shared_ptr<FormHeader>> fetchLocalEntityDetails(std::optional<FormHeaderEvent>) override
    {
        co_return run(QStringLiteral("fetchLocalEntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> fetchNonCloudEntityDetails() override
    {
        co_return run(QStringLiteral("fetchNonCloudEntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> fetchOracleCloudEntityDetails() override
    {
        co_return run(QStringLiteral("fetchOracleCloudEntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> fetchD365EntityDetails(std::shared_ptr<AppInstance> instance) override
    {
        script().instancesGiven.push_back(instance);
        co_return run(QStringLiteral("fetchD365EntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> fetchServiceNowEntityDetails(std::shared_ptr<AppInstance> instance) override
    {
        script().instancesGiven.push_back(instance);
        co_return run(QStringLiteral("fetchServiceNowEntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> fetchEntityDetails(std::shared_ptr<AppInstance> instance) override
    {
        script().instancesGiven.push_back(instance);
        co_return run(QStringLiteral("fetchEntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> fetchSAPCloudEntityDetails() override
    {
        co_return run(QStringLiteral("fetchSAPCloudEntityDetails"));
    }
    QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader>) override
    {
        script().calls << QStringLiteral("getChildFormsAndSetFormTabTitles");
        co_return;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveLocalEntityDetails() override
    {
        co_return run(QStringLiteral("saveLocalEntityDetails"));
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveCloudEntityDetails() override
    {
        co_return run(QStringLiteral("saveCloudEntityDetails"));
    }
    QCoro::Task<std::optional<bool>> deleteLocalEntityDetails() override
    {
        script().calls << QStringLiteral("deleteLocalEntityDetails");
        co_return script().localDeleteAnswer;
    }
    QCoro::Task<bool> updateEntityDefinition() override
    {
        script().calls << QStringLiteral("updateEntityDefinition");
        co_return true;
    }
    std::optional<QString> loadedEntityTag() const override { return script().entityTag; }
    QString toString() const override { return QStringLiteral("RecordingFormRepository"); }

    static std::unique_ptr<FormHeaderRepositoryInterface> make(std::shared_ptr<FormHeader> document,
                                                               std::optional<FormHeaderEvent>,
                                                               std::shared_ptr<AppInstance> instance)
    {
        return std::make_unique<RecordingFormRepository>(std::move(document), std::move(instance));
    }

private:
    static FormRepositoryScript &script()
    {
        if (!g_formRepositoryScript)
            throw std::logic_error("no repository script");
        return *g_formRepositoryScript;
    }
    std::shared_ptr<FormHeader> run(const QString &operation)
    {
        FormRepositoryScript &s = script();
        s.calls << operation;
        s.lastCurrent = m_document;
        if (operation.startsWith(QLatin1String("fetch")))
            ++s.fetches;
        if (s.answer)
            return s.answer(operation, m_document);
        if (operation.startsWith(QLatin1String("save")))
            return m_document;
        auto loaded = FormHeader::withEntity(m_document->entityPath, m_document->entityDefinition);
        loaded->menuPath = m_document->menuPath;
        loaded->formViewMode = std::nullopt;
        loaded->formData = std::make_shared<Value>(Value{{"number", s.fetches}, {"note", "loaded"}});
        return loaded;
    }

    std::shared_ptr<FormHeader> m_document;
    std::shared_ptr<AppInstance> m_instance;
};

// The fake repository installed for every service made in the test, the process-wide state
// started afresh and hook runs recorded.
class FormServiceFixtureBase {
protected:
    FormServiceFixtureBase()
    {
        GlobalStates::reset();
        g_formRepositoryScript = &repo;
        m_previousFactory = FormHeaderService::setRepositoryFactory(&RecordingFormRepository::make);
        FormScriptHooks::setRunner([this](const QString &data, const QString &script, const QString &hookName) {
            hookRuns << hookName + QLatin1Char(':') + script;
            hookData << data;
            return hookAnswer ? hookAnswer(script) : Value();
        });
    }
    ~FormServiceFixtureBase()
    {
        FormScriptHooks::setRunner({});
        FormHeaderService::setRepositoryFactory(m_previousFactory);
        g_formRepositoryScript = nullptr;
        GlobalStates::reset();
    }

    static std::shared_ptr<AppInstance> formInstance(EntityType kind, const QString &code, const QString &host = {})
    {
        auto instance = std::make_shared<AppInstance>();
        instance->id = code.size() + static_cast<qint64>(kind) * 100;
        instance->type = kind;
        instance->instanceCode = code;
        instance->instanceName = code;
        instance->hostName = host.isEmpty() ? QStringLiteral("https://") + code.toLower() + QStringLiteral(".example")
                                            : host;
        instance->authorizationType = AuthorizationType::JWT;
        return instance;
    }

    static std::shared_ptr<EntityDefinition> formDefinition(EntityType kind, const QString &path,
                                                            const QStringList &fields = {})
    {
        auto definition = std::make_shared<EntityDefinition>(path, QStringLiteral("fin"), kind);
        definition->entityName = path;
        definition->formFields = std::make_shared<EntityDefinition::FieldList>();
        for (const QString &name : fields)
            definition->formFields->append(std::make_shared<MenuFormField>(name));
        return definition;
    }

    std::shared_ptr<FormHeaderService> service(std::optional<EntityType> kind, const QString &path,
                                               std::shared_ptr<AppInstance> instance = nullptr,
                                               const QStringList &fields = {})
    {
        auto made = std::make_shared<FormHeaderService>(FormHeaderService::Params{
            .appInstance = std::move(instance),
            .entityDefinition = kind ? formDefinition(*kind, path, fields) : nullptr,
            .entityPath = path,
            .isCloud = true});
        made->formHeader()->menuPath = std::make_shared<MenuPath>();
        made->formHeader()->menuPath->label = QStringLiteral("Orders");
        return made;
    }

    static std::shared_ptr<FormHeader> load(FormHeaderService &s, const FormHeaderEvent &event)
    {
        s.setEvent(event);
        return awaitTask(s.getFormHeaderData());
    }

    FormRepositoryScript repo;
    QStringList hookRuns;
    QStringList hookData;
    std::function<Value(const QString &script)> hookAnswer;

private:
    FormHeaderRepositoryFactory m_previousFactory = nullptr;
};

class FormServiceFixture : public testing::Test, protected FormServiceFixtureBase {};
