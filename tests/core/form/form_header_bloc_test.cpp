/*
 * Drives the form header controller with a fake service and checks which states it emits, which
 * service calls it makes in which order, and which document a call is handed. The fixture records
 * emitted states; run() queues events and waits until the controller has settled, and the tests
 * then compare names() and the fake's call log. Both records keep growing across runs, so a test
 * that compares one whole after another run clears it first. Tests that need another service,
 * document or lifetime build their own controller.
 */
#include "core/shell/global_states.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/foundation/task.h"
#include "core/metadata/cache_state.h"
#include "core/shell/screen_state.h"
#include "support/await_task.h"
#include "support/printers.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// A form service whose every answer the test sets, recording the calls it gets in order.
class FakeFormService : public FormHeaderServiceInterface {
public:
    // newDocument() answers this same object, so the fixture's controller starts out holding it,
    // and a change made here reaches the controller until some call answers another document.
    std::shared_ptr<FormHeader> document = FormHeader::path(QStringLiteral("orders"));
    // Print, share and export leave no entry here; a load leaves two, one before and one after its
    // delay.
    QStringList calls;
    // The event of the latest load or save, empty until one of them is called.
    std::optional<FormHeaderEvent> event;
    // Per call point: what the hook makes of the document (unchanged when absent).
    std::map<JsCallPoint, std::function<std::shared_ptr<FormHeader>(std::shared_ptr<FormHeader>)>> hooks;
    // Answers a separate object, so a test can tell the loaded document from the one held before
    // by pointer. The lambda captures this, so a copied fake would still load from the fake it was
    // copied from.
    std::function<std::shared_ptr<FormHeader>()> load = [this] { return FormHeader::withCopy(*document); };
    std::chrono::milliseconds loadDelay{0};
    std::function<std::shared_ptr<FormHeader>()> save = [this] {
        document->status = FormHeaderStatus::updated;
        return document;
    };
    std::function<QString(const QString &)> message = [](const QString &what) { return what + QStringLiteral(" done"); };

    // Every document a call was handed, by call ("load", "save", ...).
    std::map<QString, std::shared_ptr<FormHeader>> given;

    std::shared_ptr<FormHeader> newDocument() const override { return document; }
    std::optional<QString> instanceCode() const override { return QStringLiteral("ORA"); }

    QCoro::Task<std::shared_ptr<FormHeader>> javaScriptValidation(std::shared_ptr<FormHeader> formHeader,
                                                                  JsCallPoint callPoint) override
    {
        calls << toValue(callPoint);
        // find() leaves the map alone when no hook is set; operator[] would insert an empty
        // function, and calling that throws.
        const auto hook = hooks.find(callPoint);
        co_return hook == hooks.end() ? formHeader : hook->second(formHeader);
    }
    QCoro::Task<std::shared_ptr<FormHeader>> getFormHeaderData(std::shared_ptr<FormHeader> formHeader,
                                                               FormHeaderEvent e) override
    {
        calls << QStringLiteral("load");
        given[QStringLiteral("load")] = formHeader;
        event = e;
        // With a zero delay the load runs through without suspending. With a delay it pauses
        // between "load" and "loaded", which gives a test room to queue an event or close the
        // controller meanwhile.
        if (loadDelay.count() > 0)
            co_await QCoro::sleepFor(loadDelay);
        calls << QStringLiteral("loaded");
        // An exception thrown by load() ends up in the task and comes out where the controller
        // awaits it.
        co_return load();
    }
    QCoro::Task<FormHeaderState> createFormHeaderData(std::shared_ptr<FormHeader> formHeader) override
    {
        calls << QStringLiteral("create");
        given[QStringLiteral("create")] = formHeader;
        co_return FormHeaderLoaded{formHeader};
    }
    QCoro::Task<std::shared_ptr<FormHeader>> saveFormHeaderData(std::shared_ptr<FormHeader> formHeader,
                                                                UpdateFormHeaderEvent e) override
    {
        calls << QStringLiteral("save");
        given[QStringLiteral("save")] = formHeader;
        event = e;
        co_return save();
    }
    QCoro::Task<bool> updateEntityDefinition(std::shared_ptr<FormHeader> formHeader) override
    {
        calls << QStringLiteral("updateEntityDefinition");
        given[QStringLiteral("updateEntityDefinition")] = formHeader;
        co_return true;
    }
    QCoro::Task<QString> printFormHeaderData(std::shared_ptr<FormHeader> formHeader) override
    {
        given[QStringLiteral("print")] = formHeader;
        co_return message(QStringLiteral("print"));
    }
    QCoro::Task<QString> shareFormHeaderData(std::shared_ptr<FormHeader>) override { co_return message(QStringLiteral("share")); }
    QCoro::Task<QString> exportFormHeaderData(std::shared_ptr<FormHeader>) override { co_return message(QStringLiteral("export")); }
    QString toString() const override { return QStringLiteral("FakeFormService"); }
};

class FormHeaderBlocTest : public testing::Test {
protected:
    FormHeaderBlocTest()
    {
        GlobalStates::reset();
        QObject::connect(&bloc, &FormHeaderBloc::stateChanged, [this](const FormHeaderState &s) { states.push_back(s); });
    }
    ~FormHeaderBlocTest() override { GlobalStates::reset(); }

    // Adds the events and waits until all of them were handled.
    void run(std::initializer_list<FormHeaderEvent> events)
    {
        // All events are added before anything is waited for, so later ones arrive while an
        // earlier one may still be in progress.
        for (const FormHeaderEvent &e : events)
            bloc.add(e);
        awaitTask(bloc.settled());
    }
    QStringList names() const
    {
        QStringList list;
        for (const FormHeaderState &s : states)
            list << stateName(s);
        return list;
    }
    template <typename S>
    const S &last() const
    {
        // Needs at least one recorded state, and std::get throws if the last one is of another
        // type. The reference points into states, so a later run() may invalidate it; copy what
        // must outlast it.
        return std::get<S>(states.back());
    }

    // Must stay declared before bloc, whose initializer uses it: members are built in order of
    // declaration.
    std::shared_ptr<FakeFormService> service = std::make_shared<FakeFormService>();
    // Made as a form opening makes it: over the service, starting from the service's new document.
    FormHeaderBloc bloc{service, service->newDocument()};
    std::vector<FormHeaderState> states;
};

TEST_F(FormHeaderBlocTest, LoadRunsTheHooksAroundTheLoadAndAnswersTheLoadedDocument)
{
    run({GetFormHeaderEvent{}});
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderLoaded"}));
    // "loaded" ahead of "afterGet" shows that the second hook waits for the load to finish.
    EXPECT_EQ(service->calls, (QStringList{"beforeGet", "load", "loaded", "afterGet"}));
    ASSERT_TRUE(service->event);
    EXPECT_TRUE(std::holds_alternative<GetFormHeaderEvent>(*service->event)) << "the service knows what it loads for";
    EXPECT_NE(last<FormHeaderLoaded>().formHeader, service->document) << "the loaded document, not the one before";
    EXPECT_EQ(service->given[QStringLiteral("load")], service->document) << "the load is handed the form's document";
}

// The controller holds the form's document: whatever a call answers is what the next call is handed.
TEST_F(FormHeaderBlocTest, TheDocumentACallAnswersIsTheOneTheNextCallIsHanded)
{
    const auto started = bloc.document();
    run({FetchFormHeaderEvent{}});
    const auto loaded = last<FormHeaderLoaded>().formHeader;
    // Were both the same object, the comparisons below would prove nothing, so the test stops
    // here.
    ASSERT_NE(loaded, started);
    EXPECT_EQ(bloc.document(), loaded);

    // A third document, distinct from the started and the loaded one, so the save's answer can be
    // recognised in the later calls.
    auto saved = FormHeader::path(QStringLiteral("orders"));
    service->save = [&] { return saved; };
    // Queued together: print and the definition update are handed the saved document only if the
    // controller takes over the save's answer before it turns to the next event.
    run({UpdateFormHeaderEvent{SaveRoad::cloud}, PrintFormHeaderEvent{}, UpdateEntityDefinitionFormHeaderEvent{}});
    EXPECT_EQ(service->given[QStringLiteral("save")], loaded);
    ASSERT_TRUE(service->event && std::holds_alternative<UpdateFormHeaderEvent>(*service->event));
    EXPECT_EQ(std::get<UpdateFormHeaderEvent>(*service->event).road, SaveRoad::cloud) << "the save is handed its event";
    EXPECT_EQ(bloc.document(), saved);
    EXPECT_EQ(service->given[QStringLiteral("print")], saved);
    EXPECT_EQ(service->given[QStringLiteral("updateEntityDefinition")], saved);

    // A failed step leaves the form's document as it was.
    service->load = []() -> std::shared_ptr<FormHeader> { throw std::runtime_error("HTTP 500"); };
    run({GetFormHeaderEvent{}});
    EXPECT_EQ(bloc.document(), saved);
}

TEST_F(FormHeaderBlocTest, EveryLoadingEventSharesTheLoadStep)
{
    for (const FormHeaderEvent &event : std::vector<FormHeaderEvent>{
             ReadFormHeaderEvent{}, FetchFormHeaderEvent{}, CopyFormHeaderEvent{}, CopyToNewFormHeaderEvent{}}) {
        SCOPED_TRACE(eventName(event).toStdString());
        states.clear();
        service->calls.clear();
        run({event});
        EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderLoaded"}));
        EXPECT_EQ(service->calls, (QStringList{"beforeGet", "load", "loaded", "afterGet"}));
    }
}

TEST_F(FormHeaderBlocTest, AccessDeniedBeforeTheLoadNeverLoads)
{
    // The refusal travels as a status on the document the hook answers, not as an exception; the
    // controller has to look at it before it goes on to load.
    service->hooks[JsCallPoint::beforeGet] = [](std::shared_ptr<FormHeader> d) {
        d->status = FormHeaderStatus::accessDenied;
        return d;
    };
    run({GetFormHeaderEvent{}});
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderAccessDenied"}));
    EXPECT_EQ(service->calls, (QStringList{"beforeGet"}));
}

TEST_F(FormHeaderBlocTest, SaveRunsBothHooksOfTheModeBeforeTheSave)
{
    struct Case {
        FormViewMode mode;
        QStringList calls;
    };
    // Both hooks run ahead of the save, the after one too. The mode picks the pair: update gives
    // beforePatch and afterPatch, create gives beforePost and afterPost.
    for (const Case &c : {Case{FormViewMode::update, {"beforePatch", "afterPatch", "save"}},
                          Case{FormViewMode::create, {"beforePost", "afterPost", "save"}}}) {
        SCOPED_TRACE(toValue(c.mode).toStdString());
        states.clear();
        service->calls.clear();
        // Reaches the controller because it holds this very object: nothing is loaded here, and
        // the default save answers the same document.
        service->document->formViewMode = c.mode;
        run({UpdateFormHeaderEvent{SaveRoad::cloud}});
        EXPECT_EQ(service->calls, c.calls);
        EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderUpdated"}));
        EXPECT_EQ(last<FormHeaderUpdated>().formHeader->status, FormHeaderStatus::updated);
    }
}

TEST_F(FormHeaderBlocTest, ASaveThatIsRefusedOrFailsIsNeverReportedAsSaved)
{
    struct Case {
        const char *what;
        std::function<void(FakeFormService &)> arrange;
        QString message;
        bool saveCalled;
    };
    const auto deny = [](std::shared_ptr<FormHeader> d) {
        d->status = FormHeaderStatus::accessDenied;
        return d;
    };
    // The hooks set here are the patch ones, so these rows rely on a new document not being in
    // create mode.
    const std::vector<Case> cases{
        {"denied by the first hook", [&](FakeFormService &s) { s.hooks[JsCallPoint::beforePatch] = deny; },
         QStringLiteral("Access denied: the document was not saved"), false},
        {"denied by the second hook, with the hook's reason",
         [&](FakeFormService &s) {
             s.hooks[JsCallPoint::afterPatch] = [&](std::shared_ptr<FormHeader> d) {
                 d = deny(d);
                 d->statusMessage = QStringLiteral("Closed orders cannot change");
                 return d;
             };
         },
         QStringLiteral("Closed orders cannot change"), false},
        {"denied by the back end",
         [](FakeFormService &s) {
             s.save = [&s] {
                 s.document->status = FormHeaderStatus::accessDenied;
                 return s.document;
             };
         },
         QStringLiteral("Access denied: the document was not saved"), true},
        {"the save throws",
         [](FakeFormService &s) { s.save = []() -> std::shared_ptr<FormHeader> { throw std::runtime_error("HTTP 500"); }; },
         QStringLiteral("HTTP 500"), true},
        {"the save answers no document", [](FakeFormService &s) { s.save = [] { return nullptr; }; },
         QStringLiteral("The form service answered no document"), true},
        {"a hook answers no document",
         [](FakeFormService &s) { s.hooks[JsCallPoint::beforePatch] = [](auto) { return nullptr; }; },
         QStringLiteral("The form service answered no document"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = std::make_shared<FakeFormService>();
        c.arrange(*fresh);
        FormHeaderBloc controller(fresh, fresh->newDocument());
        std::vector<FormHeaderState> seen;
        QObject::connect(&controller, &FormHeaderBloc::stateChanged, [&](const FormHeaderState &s) { seen.push_back(s); });
        controller.add(UpdateFormHeaderEvent{SaveRoad::cloud});
        awaitTask(controller.settled());
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(stateName(seen.back()), QStringLiteral("FormHeaderError"));
        // get_if skips the message check when the state is no error, which the name check above
        // has already reported; std::get would throw.
        if (const auto *error = std::get_if<FormHeaderError>(&seen.back()))
            EXPECT_EQ(error->message, c.message);
        // Refusals from a hook must stop ahead of the save, while the back end's own refusal or
        // failure can only come after it was called.
        EXPECT_EQ(fresh->calls.contains(QStringLiteral("save")), c.saveCalled);
    }
}

TEST_F(FormHeaderBlocTest, RefreshShowsTheDocumentAgainOrFailsWithoutOne)
{
    run({FetchFormHeaderEvent{}, RefreshFormHeaderEvent{}});
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderLoaded", "FormHeaderLoading", "FormHeaderRefreshed"}));
    EXPECT_EQ(last<FormHeaderRefreshed>().formHeader->status, FormHeaderStatus::refreshed);

    // A controller may start with no document: each of these events then ends in an error whose
    // message depends on the event.
    FormHeaderBloc empty(service, nullptr);
    std::vector<FormHeaderState> seen;
    QObject::connect(&empty, &FormHeaderBloc::stateChanged, [&](const FormHeaderState &s) { seen.push_back(s); });
    for (const FormHeaderEvent &e : {FormHeaderEvent(RefreshFormHeaderEvent{}), FormHeaderEvent(GetFormHeaderEvent{})})
        empty.add(e);
    awaitTask(empty.settled());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(std::get<FormHeaderError>(seen[1]).message, QStringLiteral("There is no document to refresh"));
    EXPECT_EQ(std::get<FormHeaderError>(seen[3]).message, QStringLiteral("The form has no document"));
}

TEST_F(FormHeaderBlocTest, PrintShareAndExportShowProgressThenTheirMessage)
{
    run({PrintFormHeaderEvent{}, ShareFormHeaderEvent{}, ExportFormHeaderEvent{}});
    // Share ends in the same Printed state as print, so only the message tells them apart.
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderActionInProgress", "FormHeaderPrinted",
                                    "FormHeaderLoading", "FormHeaderActionInProgress", "FormHeaderPrinted",
                                    "FormHeaderLoading", "FormHeaderActionInProgress", "FormHeaderExported"}));
    // Three states per event: print fills 0 to 2, share 3 to 5, so 5 is share's closing state.
    EXPECT_EQ(std::get<FormHeaderPrinted>(states[5]).message, QStringLiteral("share done"));

    states.clear();
    service->message = [](const QString &) -> QString { throw std::runtime_error("no print template"); };
    run({PrintFormHeaderEvent{}});
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderActionInProgress", "FormHeaderError"}));
    EXPECT_EQ(last<FormHeaderError>().message, QStringLiteral("no print template"));
}

TEST_F(FormHeaderBlocTest, OtherEventsAnswerFromTheService)
{
    // Create ends in the Loaded state the service answers, the definition update carries the
    // service's bool in its state, and reset ends in the error for unknown events.
    run({CreateFormHeaderEvent{}, UpdateEntityDefinitionFormHeaderEvent{}, ResetEntityDefinitionFormHeaderEvent{}});
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderLoaded", "FormHeaderLoading",
                                    "FormHeaderEntityDefinitionUpdated", "FormHeaderLoading", "FormHeaderError"}));
    EXPECT_TRUE(std::get<FormHeaderEntityDefinitionUpdated>(states[3]).updated);
    EXPECT_EQ(last<FormHeaderError>().message, QStringLiteral("Unknown event or status"));
}

TEST_F(FormHeaderBlocTest, EventsAreHandledOneAfterAnotherInArrivalOrder)
{
    // Keeps the first load suspended while the second event is already waiting; without a pause
    // the two could hardly overlap.
    service->loadDelay = std::chrono::milliseconds(30);
    // Two entries per state, its name and then the calls made so far. State 1, the first Loaded,
    // has its calls at index 3, and state 2, the second Loading, at index 5.
    QStringList timeline;
    QObject::connect(&bloc, &FormHeaderBloc::stateChanged,
                     [&](const FormHeaderState &s) { timeline << stateName(s) << service->calls.join(QLatin1Char(',')); });
    run({FetchFormHeaderEvent{}, FetchFormHeaderEvent{}});
    EXPECT_EQ(names(), (QStringList{"FormHeaderLoading", "FormHeaderLoaded", "FormHeaderLoading", "FormHeaderLoaded"}));
    // The second event's handling starts only after the first Loaded went out: nothing of it has
    // run by then, nor by its own Loading.
    EXPECT_EQ(timeline.at(3), QStringLiteral("beforeGet,load,loaded,afterGet"));
    EXPECT_EQ(timeline.at(5), QStringLiteral("beforeGet,load,loaded,afterGet"));
    // count() matches whole entries, so "loaded" is not counted.
    EXPECT_EQ(service->calls.count(QStringLiteral("load")), 2);
}

TEST_F(FormHeaderBlocTest, AnEventEndingWithoutResultHidesTheNextLoading)
{
    // Without a service nothing past Loading can run: the failure goes to the error report, and the
    // next event's Loading equals the state held, so it is not emitted again.
    FormHeaderBloc controller(nullptr, FormHeader::path(QStringLiteral("orders")));
    std::vector<FormHeaderState> seen;
    QObject::connect(&controller, &FormHeaderBloc::stateChanged, [&](const FormHeaderState &s) { seen.push_back(s); });
    int reported = 0;
    // The reporter stays set until replaced and refers to a local counter, so the previous one is
    // put back ahead of the ASSERT, which may return early.
    const auto previous = task::setUnhandledReporter([&](const std::exception &) { ++reported; });
    controller.add(GetFormHeaderEvent{});
    controller.add(GetFormHeaderEvent{});
    awaitTask(controller.settled());
    task::setUnhandledReporter(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(stateName(seen.front()), QStringLiteral("FormHeaderLoading"));
    // Both events were handled and failed, though only one state shows.
    EXPECT_EQ(reported, 2);
}

TEST_F(FormHeaderBlocTest, AControllerClosedWhileLoadingEmitsNothingMore)
{
    service->loadDelay = std::chrono::milliseconds(30);
    // On the heap so that the test can destroy it in the middle of the load.
    auto *controller = new FormHeaderBloc(service, service->newDocument());
    int seen = 0;
    QObject::connect(controller, &FormHeaderBloc::stateChanged, [&](const FormHeaderState &) { ++seen; });
    controller->add(FetchFormHeaderEvent{});
    delete controller;
    // settled() went with the controller, so the test waits a fixed time, twice the 30 ms load
    // delay, to let the service finish.
    awaitTask([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(60)); }());
    // The one state is the Loading sent out before the delete.
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(service->calls.contains(QStringLiteral("loaded"))) << "the service finished its own work";
}

} // namespace
