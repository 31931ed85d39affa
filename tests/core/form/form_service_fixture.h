/*
 * Replaces the real form repository with a scripted one, so that form-service tests run without a
 * back end or a database. The fixture base points a global at its script and registers a factory.
 * Each service made afterwards gets a repository that notes its calls in that script and takes its
 * answers from it. A small holder passes the form's document into the service and keeps the one
 * that comes back. The global, the factory and the hook runner are process-wide, so they are set
 * on construction and undone on destruction, and one such fixture can be alive at a time.
 */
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
    // "fetch <road>", "save <road>", "deleteLocalEntityDetails", ...
    QStringList calls;
    // Answers a fetch or save ("fetch oracle", "save cloud", ...) for the document handed in; by
    // default a new loaded document of the same entity, numbered by the fetches so far.
    std::function<std::shared_ptr<FormHeader>(const QString &operation, const std::shared_ptr<FormHeader> &current)> answer;
    // Handed back unchanged by deleteLocalEntityDetails. A test can set false or clear it to play
    // the other outcomes.
    std::optional<bool> localDeleteAnswer = true;
    // Answered for whichever document is asked about; it stays empty until a test sets it.
    std::optional<QString> entityTag;
    // The document the last fetch or save was handed.
    std::shared_ptr<FormHeader> lastCurrent;
    // The instance each back-end fetch ran on.
    std::vector<std::shared_ptr<AppInstance>> instancesGiven;
    // Raised before the answer is made, so the first default document carries number 1 and a fetch
    // that throws still counts. Clearing calls does not reset it.
    int fetches = 0;
};

// Not owning: it points at the running fixture's script and is null outside a fixture's lifetime.
// A global is needed because the factory is handed only the instance and has no way to receive the
// script.
inline FormRepositoryScript *g_formRepositoryScript = nullptr;

// The text becomes the second word of a recorded call, so FormRoad::sap shows up as "fetch sap".
// Tests compare these strings literally; changing one here means changing the expectations too.
inline QString roadName(backend::FormRoad road)
{
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // that has no name yet.
    switch (road) {
    case backend::FormRoad::local: return QStringLiteral("local");
    case backend::FormRoad::oracleSimilar: return QStringLiteral("oracleSimilar");
    case backend::FormRoad::oracle: return QStringLiteral("oracle");
    case backend::FormRoad::dynamics: return QStringLiteral("dynamics");
    case backend::FormRoad::serviceNow: return QStringLiteral("serviceNow");
    case backend::FormRoad::salesForceOrQuickBooks: return QStringLiteral("salesForceOrQuickBooks");
    case backend::FormRoad::sap: return QStringLiteral("sap");
    case backend::FormRoad::other: return QStringLiteral("other");
    }
    // Reached only by a value outside the cases above; the recorded call then ends in a blank
    // after its verb.
    return QString();
}

// Names the road for "save ..." calls, in the same way as roadName does for fetches.
inline QString saveRoadName(SaveRoad road)
{
    switch (road) {
    case SaveRoad::notSaved: return QStringLiteral("notSaved");
    case SaveRoad::cloud: return QStringLiteral("cloud");
    case SaveRoad::local: return QStringLiteral("local");
    case SaveRoad::newLocal: return QStringLiteral("newLocal");
    }
    return QString();
}

// Records each call in the script and answers what it says.
class RecordingFormRepository : public FormHeaderRepositoryInterface {
public:
    explicit RecordingFormRepository(std::shared_ptr<AppInstance> instance) : m_instance(std::move(instance)) {}
    std::shared_ptr<AppInstance> appInstance() const override { return m_instance; }

    // The event is ignored: the road and the script alone decide the answer. An exception thrown
    // by the script is kept in the task and reaches whoever awaits it.
    QCoro::Task<std::shared_ptr<FormHeader>> fetchEntityDetails(Road road, std::shared_ptr<FormHeader> document,
                                                                FormHeaderEvent) override
    {
        // A local read is left out, so instancesGiven can be shorter than the list of fetches. A
        // null instance is recorded like any other.
        if (road != Road::local)
            script().instancesGiven.push_back(m_instance);
        co_return run(QStringLiteral("fetch ") + roadName(road), document);
    }
    QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormHeader>) override
    {
        script().calls << QStringLiteral("getChildFormsAndSetFormTabTitles");
        // Makes the body a coroutine, which is what lets it end without building a Task by hand.
        co_return;
    }
    // Without a scripted answer the caller gets back the very document it passed in, as if the
    // save had changed nothing.
    QCoro::Task<std::shared_ptr<FormHeader>> saveEntityDetails(SaveRoad road, std::shared_ptr<FormHeader> document) override
    {
        co_return run(QStringLiteral("save ") + saveRoadName(road), document);
    }
    QCoro::Task<std::optional<bool>> deleteLocalEntityDetails(std::shared_ptr<FormHeader>) override
    {
        script().calls << QStringLiteral("deleteLocalEntityDetails");
        co_return script().localDeleteAnswer;
    }
    QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader>) override
    {
        script().calls << QStringLiteral("updateEntityDefinition");
        co_return true;
    }
    std::optional<QString> loadedEntityTag(const FormHeader &) const override { return script().entityTag; }
    QString toString() const override { return QStringLiteral("RecordingFormRepository"); }

    static std::unique_ptr<FormHeaderRepositoryInterface> make(std::shared_ptr<AppInstance> instance)
    {
        return std::make_unique<RecordingFormRepository>(std::move(instance));
    }

private:
    // Turns a repository call made outside a fixture's lifetime into an exception instead of a
    // null dereference.
    static FormRepositoryScript &script()
    {
        if (!g_formRepositoryScript)
            throw std::logic_error("no repository script");
        return *g_formRepositoryScript;
    }
    // Shared by fetches and saves. The call is noted before the answer is asked for, so a script
    // that throws still leaves its operation and document behind to be checked.
    static std::shared_ptr<FormHeader> run(const QString &operation, const std::shared_ptr<FormHeader> &document)
    {
        FormRepositoryScript &s = script();
        s.calls << operation;
        s.lastCurrent = document;
        if (operation.startsWith(QLatin1String("fetch")))
            ++s.fetches;
        // A scripted answer goes out as it is, null included, and covers saves as well as fetches.
        // A script that should treat them differently must look at the operation text.
        if (s.answer)
            return s.answer(operation, document);
        if (operation.startsWith(QLatin1String("save")))
            return document;
        // The default fetch builds a new object, so a test can tell a fetched document from the
        // one handed in by comparing pointers. The document must not be null here.
        auto loaded = FormHeader::withEntity(document->entityPath, document->entityDefinition);
        // The menu path object is shared with the document handed in, so a change through one is
        // seen through the other.
        loaded->menuPath = document->menuPath;
        // Left unset so that a mode found after loading must have been put there by the service.
        loaded->formViewMode = std::nullopt;
        // The second fetch of a test gives number 2 and note "loaded", which shows which fetch a
        // record came from.
        loaded->formData = std::make_shared<Value>(Value{{"number", s.fetches}, {"note", "loaded"}});
        return loaded;
    }

    std::shared_ptr<AppInstance> m_instance;
};

// A form service with the document of its form, held as the form controller holds it: each call
// is handed the document and the document it answers becomes the form's.
class ServedForm {
public:
    ServedForm(std::shared_ptr<FormHeaderService> service, std::shared_ptr<FormHeader> document)
        : service(std::move(service)), document(std::move(document))
    {
    }

    // Returns a reference to the field, so a caller that needs the document from before a load
    // must copy the pointer first.
    [[nodiscard]] const std::shared_ptr<FormHeader> &formHeader() const { return document; }
    [[nodiscard]] const std::shared_ptr<FormSession> &session() const { return service->session(); }
    [[nodiscard]] FormHeaderRepositoryInterface &repository() const { return service->repository(); }

    // The document is replaced only once the service has answered; if the load throws, the form
    // keeps the one it had. The object must outlive the task, which writes to it after waiting.
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData(FormHeaderEvent event)
    {
        auto loading = service->getFormHeaderData(document, std::move(event));
        document = co_await std::move(loading);
        const std::shared_ptr<FormHeader> answer = document;
        co_return answer;
    }
    QCoro::Task<FormHeaderState> createFormHeaderData()
    {
        auto creating = service->createFormHeaderData(document);
        FormHeaderState state = co_await std::move(creating);
        // Only the loaded state carries a document. With another state the form keeps its current
        // one, and the caller still gets the state to inspect.
        if (const auto *loaded = std::get_if<FormHeaderLoaded>(&state))
            document = loaded->formHeader;
        co_return state;
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData(UpdateFormHeaderEvent event)
    {
        auto saving = service->saveFormHeaderData(document, std::move(event));
        document = co_await std::move(saving);
        const std::shared_ptr<FormHeader> answer = document;
        co_return answer;
    }

    // This call and the delete, print, share and export calls below pass the service's task
    // straight through and leave the form's document in place.
    QCoro::Task<bool> updateEntityDefinition() { return service->updateEntityDefinition(document); }
    QCoro::Task<QString> deleteFromSearchResultScreen() { return service->deleteFromSearchResultScreen(document); }
    QCoro::Task<std::optional<FormHeaderService::DeleteAnswer>> deleteFormHeaderData()
    {
        return service->deleteFormHeaderData(document);
    }
    QCoro::Task<QString> printFormHeaderData() { return service->printFormHeaderData(document); }
    QCoro::Task<QString> shareFormHeaderData() { return service->shareFormHeaderData(document); }
    QCoro::Task<QString> exportFormHeaderData() { return service->exportFormHeaderData(document); }

    // Both fields are open to tests, which hand the service to a bloc or adjust the document
    // before loading.
    std::shared_ptr<FormHeaderService> service;
    std::shared_ptr<FormHeader> document;
};

// The fake repository installed for every service made in the test, the process-wide state
// started afresh and hook runs recorded.
class FormServiceFixtureBase {
protected:
    // The reset comes first, so state left by an earlier test in the same process cannot reach
    // this one. The runner captures this, which is why the destructor has to remove it.
    FormServiceFixtureBase()
    {
        GlobalStates::reset();
        g_formRepositoryScript = &repo;
        // The call answers the factory it replaces, kept so that the destructor can put it back.
        m_previousFactory = FormHeaderService::setRepositoryFactory(&RecordingFormRepository::make);
        FormScriptHooks::setRunner([this](QString data, QString script, QString hookName) {
            // Both lists grow together: hookData at an index holds the data of the run at that
            // index in hookRuns, written as "name:script".
            hookRuns << hookName + QLatin1Char(':') + script;
            hookData << data;
            return answered(hookAnswer ? hookAnswer(script) : Value());
        });
    }
    // A task that has its answer already, as a hook run that ends at once.
    static QCoro::Task<Value> answered(Value answer) { co_return answer; }

    ~FormServiceFixtureBase()
    {
        // The runner goes before the members it writes to are destroyed; a later hook run would
        // otherwise use a dead fixture.
        FormScriptHooks::setRunner({});
        FormHeaderService::setRepositoryFactory(m_previousFactory);
        g_formRepositoryScript = nullptr;
        GlobalStates::reset();
    }

    // The id is the code's length plus a hundred times the kind's number. Two codes of equal
    // length and kind, such as EAST and WEST, therefore get the same id and differ by code, name
    // and host.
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

    // The field list exists even when no names are given, and keeps their order, so tests can
    // reach a field by index.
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

    // A service for the path and its form's new document, with the menu path "Orders".
    std::shared_ptr<ServedForm> service(std::optional<EntityType> kind, const QString &path,
                                        std::shared_ptr<AppInstance> instance = nullptr, const QStringList &fields = {})
    {
        // Without a kind the service gets no definition at all, and the field names passed in are
        // ignored.
        auto made = std::make_shared<FormHeaderService>(FormHeaderService::Params{
            .appInstance = std::move(instance),
            .entityDefinition = kind ? formDefinition(*kind, path, fields) : nullptr,
            .entityPath = path,
            .isCloud = true});
        auto form = std::make_shared<ServedForm>(made, made->newDocument());
        form->document->menuPath = std::make_shared<MenuPath>();
        form->document->menuPath->label = QStringLiteral("Orders");
        return form;
    }

    // Runs the load to its end before returning, and the form's document is replaced by then.
    static std::shared_ptr<FormHeader> load(ServedForm &s, const FormHeaderEvent &event)
    {
        return awaitTask(s.getFormHeaderData(event));
    }

    // A new fixture object is made for each test, so the script starts from its defaults.
    FormRepositoryScript repo;
    QStringList hookRuns;
    QStringList hookData;
    // When unset, a hook run answers a default-constructed Value.
    std::function<Value(const QString &script)> hookAnswer;

private:
    FormHeaderRepositoryFactory m_previousFactory = nullptr;
};

// The protected base lets test bodies, which are derived classes, use the helpers directly.
class FormServiceFixture : public testing::Test, protected FormServiceFixtureBase {};
