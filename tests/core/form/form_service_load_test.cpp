/*
 * Checks how a form service loads its document: which repository road each entity kind takes, when
 * a stored record is reused, and what copies, failed reads and each event do to the document. A
 * typical test makes a service through the fixture, loads with one event, then looks at the
 * recorded calls, the shared record cache and the form's document. The cache outlives a service,
 * so a second service in the same test can meet the first one's record; an empty call list is the
 * sign that it was reused. Loops over many cases must reset the global state on each round for
 * that reason.
 */
#include "form_service_fixture.h"

#include "core/form/form_header_bloc.h"
#include "core/metadata/cache_state.h"
#include "core/search/form_service_maker.h"
#include "core/session/session_state.h"
#include "core/shell/screen_state.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// An empty kind stands for a service made without an entity definition; it is expected to take the
// same road as zanREST.
struct FetchChoice {
    std::optional<EntityType> kind;
    const char *operation;
};

class FormServiceLoad : public FormServiceFixture {};

// Each round loads into an empty cache, so the fetch has to happen whatever the reuse rules are.
// The same record must then be found in three places: the answer, the form and the cache.
TEST_F(FormServiceLoad, EachKindFetchesThroughItsOwnRoadAndKeepsTheRecordPerInstance)
{
    const FetchChoice cases[] = {
        {EntityType::oracleCloudSimilar, "fetch oracleSimilar"},
        {EntityType::oracleCloud, "fetch oracle"},
        {EntityType::oracleEBS, "fetch oracle"},
        {EntityType::msDynamics, "fetch dynamics"},
        {EntityType::msDynamicsBusiness, "fetch dynamics"},
        {EntityType::serviceNow, "fetch serviceNow"},
        {EntityType::salesForce, "fetch salesForceOrQuickBooks"},
        {EntityType::quickBooks, "fetch salesForceOrQuickBooks"},
        {EntityType::sapHana, "fetch sap"},
        {EntityType::sapHanaCloud, "fetch sap"},
        {EntityType::sapHanaCloudSimilar, "fetch sap"},
        {EntityType::zanREST, "fetch oracleSimilar"},
        {EntityType::externalREST, "fetch oracleSimilar"},
        {std::nullopt, "fetch oracleSimilar"},
    };
    for (const FetchChoice &c : cases) {
        SCOPED_TRACE(toValue(c.kind).toStdString());
        // The fixture lives through the whole loop, so cache and recordings are emptied by hand;
        // otherwise calls would still hold the previous kind's fetch.
        GlobalStates::reset();
        repo.calls.clear();
        repo.instancesGiven.clear();
        // An instance needs a type even when the case has no kind, so zanREST fills in; the cache
        // key below still uses the empty kind.
        const auto instance = formInstance(c.kind.value_or(EntityType::zanREST), QStringLiteral("ONE"));
        auto s = service(c.kind, QStringLiteral("orders"), instance);
        const auto loaded = load(*s, FetchFormHeaderEvent{});
        // Comparing the whole list also shows that the load made no further repository call.
        EXPECT_EQ(repo.calls, QStringList{QString::fromLatin1(c.operation)});
        EXPECT_EQ(s->formHeader(), loaded);
        EXPECT_EQ(repo.lastCurrent->entityPath, QStringLiteral("orders")) << "the repository works on the form's document";
        for (const auto &given : repo.instancesGiven)
            EXPECT_EQ(given, instance) << "fetches that need the instance get the service's";
        // The key is made of instance code, kind and path, and must be built from the same three
        // values as the service was given.
        const QString key = FormHeaderService::cacheKey(QStringLiteral("ONE"), c.kind, QStringLiteral("orders"));
        EXPECT_EQ(CacheState::instance().formHeaderMap.value(key), loaded);
        EXPECT_TRUE(loaded->isDataReloaded);
        // The default fake document comes with its mode unset, so update can only have been set by
        // the service.
        EXPECT_EQ(loaded->formViewMode, FormViewMode::update) << "an unset mode becomes update";
    }
}

// reused says whether the second load is expected to do without a repository call.
struct ReuseCase {
    std::optional<EntityType> kind;
    FormHeaderEvent event;
    bool reused;
};

// The first service fills the cache, the second one loads with the event under test. A Fetch goes
// to the repository for oracleCloud, msDynamics and sapHana but is served from the cache for
// zanREST, externally unlike them; a copy is served from it for msDynamics, serviceNow and
// externalREST, but fetched again for the Oracle kinds and quickBooks.
TEST_F(FormServiceLoad, AStoredRecordAnswersOnlyTheEventsItsKindReusesFor)
{
    const ReuseCase cases[] = {
        {EntityType::oracleCloud, GetFormHeaderEvent{}, true},
        {EntityType::oracleCloud, ReadFormHeaderEvent{}, true},
        {EntityType::oracleCloud, FetchFormHeaderEvent{}, false},
        {EntityType::oracleCloud, CopyFormHeaderEvent{}, false},
        {EntityType::oracleCloudSimilar, CopyToNewFormHeaderEvent{}, false},
        {EntityType::salesForce, GetFormHeaderEvent{}, true},
        {EntityType::quickBooks, CopyFormHeaderEvent{}, false},
        {EntityType::msDynamics, CopyFormHeaderEvent{}, true},
        {EntityType::msDynamics, FetchFormHeaderEvent{}, false},
        {EntityType::serviceNow, CopyToNewFormHeaderEvent{}, true},
        {EntityType::sapHanaCloud, GetFormHeaderEvent{}, true},
        {EntityType::sapHana, FetchFormHeaderEvent{}, false},
        {EntityType::zanREST, FetchFormHeaderEvent{}, true},
        {EntityType::externalREST, CopyFormHeaderEvent{}, true},
        {std::nullopt, FetchFormHeaderEvent{}, true},
    };
    for (const ReuseCase &c : cases) {
        SCOPED_TRACE((toValue(c.kind) + QLatin1Char(' ') + eventName(c.event)).toStdString());
        // Without this a record of an earlier row with the same kind could answer the first load.
        GlobalStates::reset();
        const auto instance = formInstance(c.kind.value_or(EntityType::zanREST), QStringLiteral("ONE"));
        auto first = service(c.kind, QStringLiteral("orders"), instance);
        const auto stored = load(*first, FetchFormHeaderEvent{});
        // Drops the fetch that filled the cache, so the list shows only what the second load does.
        repo.calls.clear();

        auto second = service(c.kind, QStringLiteral("orders"), instance);
        const auto answered = load(*second, c.event);
        EXPECT_EQ(repo.calls.isEmpty(), c.reused) << repo.calls.join(QLatin1Char(',')).toStdString();
        // Both copy events answer a new object even when the record came from the cache, so they
        // are kept out of the identity check and get their own.
        const bool copying = std::holds_alternative<CopyFormHeaderEvent>(c.event)
            || std::holds_alternative<CopyToNewFormHeaderEvent>(c.event);
        if (c.reused && !copying)
            EXPECT_EQ(answered, stored) << "a reuse answers the stored object itself";
        if (copying)
            EXPECT_NE(answered, CacheState::instance().formHeaderMap.value(FormHeaderService::cacheKey(
                                     QStringLiteral("ONE"), c.kind, QStringLiteral("orders"))))
                << "a copy is never the stored record";
    }
}

// Covers both copy events on a kind that reuses its record for them. The stored record is then
// compared with a snapshot, because a shallow copy would let edits of the draft leak into the
// cache.
TEST_F(FormServiceLoad, ACopyTurnsADeepCopyIntoANewRecordAndLeavesTheStoredRecordAsItWas)
{
    const auto instance = formInstance(EntityType::msDynamics, QStringLiteral("D365"));
    // The record will also hold "other", which is not among these fields; that shows how values
    // without a field are treated.
    auto first = service(EntityType::msDynamics, QStringLiteral("orders"), instance, {"number", "note", "secret"});
    // Index 2 is "secret". The flag sits on the first service's definition, which the scripted
    // answer below passes on to the loaded record.
    first->formHeader()->entityDefinition->formFields->at(2)->isNotCopied = true;
    repo.answer = [](const QString &, const std::shared_ptr<FormHeader> &current) {
        auto loaded = FormHeader::withEntity(current->entityPath, current->entityDefinition);
        // The note is the text "null", not a null value: the copy keeps it in its data but leaves
        // it out of its changes.
        loaded->formData = std::make_shared<Value>(Value{{"number", 7}, {"note", "null"}, {"secret", "s"}, {"other", 1}});
        auto child = FormHeader::withEntity(QStringLiteral("lines"), nullptr);
        child->formData = std::make_shared<Value>(Value{{"qty", 1}});
        loaded->childForms->insert(QStringLiteral("lines"), child);
        return loaded;
    };
    const auto stored = load(*first, GetFormHeaderEvent{});
    // Copies the value rather than the pointer, so later changes to the record would show up
    // against it.
    const Value storedValues = *stored->formData;
    stored->fieldTexts->setText(QStringLiteral("note"), QStringLiteral("typed"));

    // Made without field names, so the rule for "secret" has to come from the definition carried
    // by the stored record.
    auto copier = service(EntityType::msDynamics, QStringLiteral("orders"), instance);
    const auto copy = load(*copier, CopyFormHeaderEvent{});
    ASSERT_NE(copy, stored);
    EXPECT_EQ(copy->formViewMode, FormViewMode::create);
    EXPECT_TRUE(copier->session()->isNewForm);
    EXPECT_FALSE(first->session()->isNewForm) << "the copy marks only its own form as new";
    // Only "secret" is emptied, because it is marked as not copied; "other" passes through
    // although it has no field.
    EXPECT_EQ(*copy->formData, (Value{{"number", 7}, {"note", "null"}, {"secret", nullptr}, {"other", 1}}));
    // Of the four values one is left: note is a null text, secret is now null, and other has no
    // field in the definition.
    EXPECT_EQ(*copy->changedData, (Value{{"number", 7}})) << "only present values that are not null texts";
    (*copy->childForms->value(QStringLiteral("lines"))->formData)["qty"] = 9;

    // The child's quantity was just set to 9 through the copy; the record and its child must still
    // read as loaded.
    EXPECT_EQ(*stored->formData, storedValues);
    EXPECT_EQ(stored->formViewMode, FormViewMode::update);
    EXPECT_TRUE(stored->changedData->empty());
    EXPECT_EQ((*stored->childForms->value(QStringLiteral("lines"))->formData)["qty"], 1) << "child forms are copied too";
    copy->fieldTexts->setText(QStringLiteral("note"), QStringLiteral("edited on the copy"));
    EXPECT_EQ(stored->fieldTexts->text(QStringLiteral("note")), QStringLiteral("typed")) << "the copy has texts of its own";

    auto toNew = service(EntityType::msDynamics, QStringLiteral("orders"), instance);
    const auto blank = load(*toNew, CopyToNewFormHeaderEvent{});
    // A copy to new empties the three values that have a field and keeps "other", which has none.
    EXPECT_EQ(*blank->formData, (Value{{"number", nullptr}, {"note", nullptr}, {"secret", nullptr}, {"other", 1}}));
    EXPECT_EQ(*stored->formData, storedValues);
    EXPECT_EQ(toNew->formHeader(), blank) << "a later save works on the copy";
}

// Here the cache starts empty, so one load both stores the fetched record and answers a draft made
// from it. The two must be separate objects, or the next form would open the emptied draft.
TEST_F(FormServiceLoad, AFetchedCopyStoresTheRecordNotTheDraft)
{
    const auto instance = formInstance(EntityType::oracleCloud, QStringLiteral("ORA"));
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"), instance, {"note"});
    const auto copy = load(*s, CopyToNewFormHeaderEvent{});
    EXPECT_EQ(repo.calls, QStringList{QStringLiteral("fetch oracle")});
    // Read back through the key, since the load itself answers only the draft.
    const auto stored = CacheState::instance().formHeaderMap.value(
        FormHeaderService::cacheKey(QStringLiteral("ORA"), EntityType::oracleCloud, QStringLiteral("orders")));
    ASSERT_TRUE(stored);
    EXPECT_NE(stored, copy);
    // "note" is a field, so a copy to new would have emptied it; "loaded" shows that the stored
    // object is the fetched one.
    EXPECT_EQ((*stored->formData)["note"], "loaded");
    EXPECT_NE(stored->formViewMode, FormViewMode::create);
}

// Both codes have four letters and the same kind, so the two instances even share an id. The code
// is what keeps their cache keys apart.
TEST_F(FormServiceLoad, TwoInstancesWithTheSamePathNeverShareARecord)
{
    const auto east = formInstance(EntityType::oracleCloud, QStringLiteral("EAST"));
    const auto west = formInstance(EntityType::oracleCloud, QStringLiteral("WEST"));
    auto first = service(EntityType::oracleCloud, QStringLiteral("orders"), east);
    const auto eastRecord = load(*first, FetchFormHeaderEvent{});
    auto second = service(EntityType::oracleCloud, QStringLiteral("orders"), west);
    // A Get reuses a stored oracleCloud record when it finds one, so a second fetch here means
    // that the lookup did not hit the record of EAST.
    const auto westRecord = load(*second, GetFormHeaderEvent{});
    EXPECT_EQ(repo.fetches, 2) << "the other instance's record is not reused";
    EXPECT_NE(eastRecord, westRecord);
    EXPECT_EQ(CacheState::instance().formHeaderMap.size(), 2);
    auto third = service(EntityType::oracleCloud, QStringLiteral("orders"), east);
    // The later load for WEST has not pushed out the first record: the same object comes back.
    EXPECT_EQ(load(*third, GetFormHeaderEvent{}), eastRecord);
}

// A null answer has to become an error the user can see, not a null document in the form or the
// cache. The bloc is used because it turns the service's failure into a state.
TEST_F(FormServiceLoad, AFetchAnsweringNoDocumentEndsInAnErrorStateAndStoresNothing)
{
    repo.answer = [](const QString &, const std::shared_ptr<FormHeader> &) { return std::shared_ptr<FormHeader>(); };
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"), formInstance(EntityType::oracleCloud, QStringLiteral("ORA")));
    FormHeaderBloc bloc(s->service, s->formHeader());
    bloc.add(FetchFormHeaderEvent{});
    // The event is handled asynchronously, so the state is read only after the bloc has settled.
    awaitTask(bloc.settled());
    // The pointer looks into the bloc's current state and is null if that state is of another
    // type.
    const auto *error = std::get_if<FormHeaderError>(&bloc.state());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message.contains(QStringLiteral("answered no document"))) << error->message.toStdString();
    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty());
}

TEST_F(FormServiceLoad, AFailedFetchStoresNothing)
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the script's signature.
    repo.answer = [](const QString &, const std::shared_ptr<FormHeader> &) -> std::shared_ptr<FormHeader> {
        throw std::runtime_error("HTTP 500");
    };
    auto s = service(EntityType::serviceNow, QStringLiteral("incident"), formInstance(EntityType::serviceNow, QStringLiteral("SN")));
    // For a back-end kind the exception passes through the service to the caller with its type
    // intact, unlike a local read, where the load ends normally.
    EXPECT_THROW(awaitTask(s->getFormHeaderData(FetchFormHeaderEvent{})), std::runtime_error);
    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty());
}

// Local documents are made without an instance. The first half checks a successful read, the
// second one that throws; neither may leave an entry in the cache.
TEST_F(FormServiceLoad, ALocalDocumentNeverTouchesTheStoreAndSurvivesAFailedRead)
{
    auto s = service(EntityType::local, QStringLiteral("menu_path"));
    const auto loaded = load(*s, FetchFormHeaderEvent{});
    EXPECT_EQ(repo.calls, QStringList{QStringLiteral("fetch local")});
    EXPECT_EQ(s->formHeader(), loaded);
    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty());

    repo.answer = [](const QString &, const std::shared_ptr<FormHeader> &) -> std::shared_ptr<FormHeader> {
        throw std::runtime_error("no such table");
    };
    auto failing = service(EntityType::local, QStringLiteral("menu_path"));
    // Keeps the pointer from before the load, since the form replaces its document with whatever
    // the service answers.
    const auto before = failing->formHeader();
    // The script throws, yet no exception arrives here: the service answers the document it was
    // given.
    const auto answered = load(*failing, ReadFormHeaderEvent{});
    EXPECT_EQ(answered, before) << "the document stays as it was";
    EXPECT_EQ(answered->formViewMode, FormViewMode::noFormReadOnly) << "the event effects still run";
    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty());
}

// With allowGet at 0 the load ends without a repository call and answers the same document, not an
// error. The Read still sets its mode on that document.
TEST_F(FormServiceLoad, AMenuPathThatForbidsReadingFetchesNothing)
{
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"), formInstance(EntityType::oracleCloud, QStringLiteral("ORA")));
    s->formHeader()->menuPath->allowGet = 0;
    const auto document = s->formHeader();
    EXPECT_EQ(load(*s, ReadFormHeaderEvent{}), document);
    EXPECT_TRUE(repo.calls.isEmpty());
    EXPECT_EQ(document->formViewMode, FormViewMode::noFormReadOnly);
    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty());
}

// The steps depend on their order: the flag is set to true before an event that should clear it,
// and before the Read, which should leave it alone.
TEST_F(FormServiceLoad, EventEffectsOnModeAndNewFormFlag)
{
    auto s = service(EntityType::zanREST, QStringLiteral("orders"));
    repo.answer = [](const QString &, const std::shared_ptr<FormHeader> &current) {
        auto loaded = FormHeader::withEntity(current->entityPath, current->entityDefinition);
        loaded->formViewMode = FormViewMode::readOnly;
        return loaded;
    };
    // A reference into the session, so it shows what each load does to the flag. It stays valid
    // while the form holds the service and its session.
    bool &isNewForm = s->session()->isNewForm;
    isNewForm = true;
    const auto fetched = load(*s, FetchFormHeaderEvent{});
    EXPECT_EQ(fetched->formViewMode, FormViewMode::readOnly) << "only an unset mode becomes update";
    EXPECT_FALSE(isNewForm);

    isNewForm = true;
    // The Read overrides the readOnly mode that the fetched document came with.
    EXPECT_EQ(load(*s, ReadFormHeaderEvent{})->formViewMode, FormViewMode::noFormReadOnly);
    EXPECT_TRUE(isNewForm) << "a Read leaves the flag";
    // The flag is still true from the step before, so finding it false afterwards is the work of
    // this Get.
    load(*s, GetFormHeaderEvent{});
    EXPECT_FALSE(isNewForm) << "a Get clears it";
}

// The failure has to come when the service is made, not at the first load, and its message has to
// name the cause.
TEST_F(FormServiceLoad, WithoutARepositoryAServiceCannotBeMadeAndSaysWhy)
{
    // Replaces the fixture's factory for a moment. If the test stops early, the fixture's
    // destructor still restores the factory from before the test.
    FormHeaderService::setRepositoryFactory(nullptr);
    SearchFormServiceMaker maker;
    try {
        (void)maker.make({.isCloud = true, .entityPath = QStringLiteral("orders")});
        FAIL() << "a service without repository was made";
    } catch (const std::logic_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("no form repository"))) << e.what();
    }
    // The same maker has to succeed once a factory is back, which shows that the earlier failure
    // left nothing behind in it.
    FormHeaderService::setRepositoryFactory(&RecordingFormRepository::make);
    const auto made = maker.make({.isCloud = false, .entityPath = QStringLiteral("orders")});
    ASSERT_TRUE(made->newDocument());
    EXPECT_EQ(made->newDocument()->entityPath, QStringLiteral("orders"));
    // Two calls give two objects, so forms opened from one service do not edit the same document.
    EXPECT_NE(made->newDocument(), made->newDocument()) << "each form starts from a document of its own";
    EXPECT_TRUE(made->toString().startsWith(QStringLiteral("FormHeaderService{entityPath: orders")));
    // The repository's own name appears in the text, so this also shows that the service was built
    // through the registered factory.
    EXPECT_TRUE(made->toString().endsWith(QStringLiteral(", formHeaderRepository: RecordingFormRepository, isCloud: false}")));
}

} // namespace
