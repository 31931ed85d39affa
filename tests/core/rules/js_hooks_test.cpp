#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/rules/js_device_config.h"
#include "core/rules/js_service.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace {

// Collects the warnings of the app's log while it lives.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] QString all() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class JsHooks : public testing::Test {
protected:
    void SetUp() override { JsDeviceConfig::reset(); }
    void TearDown() override { JsDeviceConfig::reset(); }
    JsDeviceConfig &js() { return createJsBase(); }
};

TEST_F(JsHooks, AnswersTheLastExpressionAsDataInAWorldOfItsOwn)
{
    const Value answer = js().run(QStringLiteral(R"({"formData":{"qty":2},"name":"PO"})"),
                                  QStringLiteral("var seen = data.name; ({total: data.formData.qty * 1.5, tags: ['a', 1, true], none: null})"));
    EXPECT_EQ(answer, (Value{{"total", 3.0}, {"tags", {"a", 1, true}}, {"none", nullptr}}));

    // Each hook starts afresh: nothing an earlier one defined or changed is there.
    EXPECT_EQ(js().run(QStringLiteral(R"({"name":"SO"})"), QStringLiteral("typeof seen + '/' + data.name")), Value("undefined/SO"));
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("var n = (typeof n === 'number' ? n : 0) + 1; n")), Value(1));
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("var n = (typeof n === 'number' ? n : 0) + 1; n")), Value(1));
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("(function () {})")), Value(nullptr));
    EXPECT_EQ(&createJsBase(), &JsClient());
}

// A hook cannot change the world of the hooks after it: shared prototypes and globals it
// replaces are gone with its context.
TEST_F(JsHooks, AHookThatPoisonsSharedPrototypesLeavesTheNextHookAlone)
{
    js().setLimits({.deadline = std::chrono::milliseconds(300)});
    const char *const poisons[] = {
        "Object.prototype.toJSON = function () { for (;;) {} }; 1",
        "Array.prototype.map = function () { return 'poisoned'; }; JSON.parse = null; 1",
        "Object.defineProperty(Object.prototype, 'items', {get() { for (;;) {} }}); 1",
        "globalThis.data = 'kept'; Object.freeze(Object.prototype); 1",
    };
    for (const char *poison : poisons) {
        SCOPED_TRACE(poison);
        (void)js().run(QStringLiteral("{}"), QString::fromUtf8(poison));
        // A poison still in place would loop the answer's conversion into the deadline (null) or
        // answer "poisoned": the right answer shows the next hook ran in a context of its own.
        EXPECT_EQ(js().run(QStringLiteral(R"({"items":[1,2]})"),
                           QStringLiteral("({items: data.items.map(function (x) { return x * 2; }), ok: JSON.parse('true')})")),
                  (Value{{"items", {2, 4}}, {"ok", true}}));
    }
}

// Whatever a hook runs past its time (bytecode, a built-in that never checks the deadline, or the
// conversion of its answer) is stopped and reported, and the caller answers within the deadline
// and the watchdog's grace.
TEST_F(JsHooks, AHookPastItsTimeIsStoppedWhateverItRuns)
{
    const std::chrono::milliseconds deadline(300);
    js().setLimits({.deadline = deadline});
    struct Case {
        const char *name;
        const char *script;
        // Never checks the deadline: the watchdog answers while the worker still runs.
        bool ignoresTheDeadline = false;
    };
    const Case cases[] = {
        {"endless loop", "while (true) {}"},
        {"backtracking regular expression", "/^(a+)+$/.test('a'.repeat(26) + 'b')"},
        // These two never check the deadline; sized to run a few seconds (longer on a slower
        // machine), far past the deadline, so the watchdog's answer comes before their end.
        {"array method over a huge length", "Array.prototype.indexOf.call({length: 3e8}, 'never')", true},
        {"lastIndexOf over a huge length", "Array.prototype.lastIndexOf.call({length: 3e8}, 'never')", true},
        {"toJSON of the answer loops", "({toJSON() { for (;;) {} }})"},
        {"getter of the answer loops", "({get total() { for (;;) {} }})"},
        {"catch cannot swallow the stop", "for (;;) { try { while (true) {} } catch (e) {} }"},
    };
    const int stoppingBefore = JsDeviceConfig::stoppingRuns();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(js().run(QStringLiteral("{}"), QString::fromUtf8(c.script), QStringLiteral("afterGet of items")),
                  Value(nullptr));
        if (c.ignoresTheDeadline)
            EXPECT_GT(JsDeviceConfig::stoppingRuns(), stoppingBefore) << "the caller waited for the worker's end";
        EXPECT_TRUE(log.all().contains(QStringLiteral("afterGet of items"))) << log.all().toStdString();
        EXPECT_TRUE(log.all().contains(QStringLiteral("stopped"))) << log.all().toStdString();
        // Runs that could not be stopped at once end on their own later; wait for them so the
        // refusal past a few such runs does not touch the cases after.
        for (int waited = 0; JsDeviceConfig::stoppingRuns() > stoppingBefore && waited < 60000; waited += 20)
            QTest::qWait(20);
    }
    // The engine goes on working afterwards.
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("6 * 7")), Value(42));
}

// The form roads wait for a hook on the event loop: the window keeps answering while it runs.
TEST_F(JsHooks, WaitingForAHookKeepsTheEventLoopRunning)
{
    js().setLimits({.deadline = std::chrono::milliseconds(400)});
    // Turns of the event loop counted while the hook's worker runs: none if the wait blocked.
    int ticksWhileRunning = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticksWhileRunning] {
        if (JsDeviceConfig::runningWorkers() > 0)
            ++ticksWhileRunning;
    });
    ticker.start(0);
    const Value answer = awaitTask(js().runAsync(QStringLiteral("{}"), QStringLiteral("/^(a+)+$/.test('a'.repeat(26) + 'b')"),
                                                 QStringLiteral("afterGet of slow")));
    EXPECT_EQ(answer, Value(nullptr));
    EXPECT_GT(ticksWhileRunning, 0) << "the event loop stood still while the hook ran";
    ticker.stop();
    EXPECT_EQ(awaitTask(js().runAsync(QStringLiteral(R"({"q":2})"), QStringLiteral("data.q * 21"))), Value(42));
    for (int waited = 0; JsDeviceConfig::stoppingRuns() > 0 && waited < 60000; waited += 20)
        QTest::qWait(20);
}

TEST_F(JsHooks, DataIsDecodedNeverRunAsSource)
{
    EXPECT_THROW((void)js().run(QStringLiteral("1; globalThis.injected = true"), QStringLiteral("1")), std::invalid_argument);
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("typeof injected")), Value("undefined"));
    // A text that would close a string literal and run code when pasted into source stays a text.
    const Value answer = js().run(QStringLiteral(R"({"note":"\"; globalThis.injected = true; \""})"),
                                  QStringLiteral("typeof injected + ':' + data.note.length"));
    EXPECT_EQ(answer, Value("undefined:32"));
    EXPECT_THROW((void)js().run(QStringLiteral("{}"), QStringLiteral("  ")), std::invalid_argument);
}

TEST_F(JsHooks, AnExceptionIsLoggedWithTheHookNameAndAnswersNothing)
{
    LogCapture log;
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("throw new Error('boom')"), QStringLiteral("beforePost of orders")),
              Value(nullptr));
    EXPECT_TRUE(log.all().contains(QStringLiteral("beforePost of orders"))) << log.all().toStdString();
    EXPECT_TRUE(log.all().contains(QStringLiteral("boom"))) << log.all().toStdString();
}

TEST_F(JsHooks, AScriptReachesNoFileProcessOrNetwork)
{
    EXPECT_EQ(js().run(QStringLiteral("{}"),
                       QStringLiteral("[typeof std, typeof os, typeof fetch, typeof require, typeof XMLHttpRequest, "
                                      "typeof scriptArgs, typeof print].join()")),
              Value("undefined,undefined,undefined,undefined,undefined,undefined,undefined"));
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("import * as os from 'os'; os.exec(['ls'])")), Value(nullptr));
    // A dynamic import has no module loader to find 'std'.
    EXPECT_EQ(js().run(QStringLiteral("{}"),
                       QStringLiteral("var failed = 'pending'; import('std').then(() => failed = 'no', () => failed = 'yes'); 1")),
              Value(1));
}

TEST_F(JsHooks, MemoryBeyondTheLimitEndsTheScriptNotTheApplication)
{
    js().setLimits({.memoryBytes = std::size_t(16) * 1024 * 1024, .deadline = std::chrono::milliseconds(5000)});
    LogCapture log;
    EXPECT_EQ(js().run(QStringLiteral("{}"),
                       QStringLiteral("var hoard = []; while (true) hoard.push(new Array(100000).fill(1.5));"),
                       QStringLiteral("afterGet of hoard")),
              Value(nullptr));
    EXPECT_TRUE(log.all().contains(QStringLiteral("afterGet of hoard"))) << log.all().toStdString();
    EXPECT_EQ(js().run(QStringLiteral("{}"), QStringLiteral("hoard = null; 'ok'")), Value("ok"));
}

TEST_F(JsHooks, MessagesOnTheConsoleChannelReachItsHandler)
{
    QStringList received;
    js().setMessageHandler(QStringLiteral("consoleLog"), [&received](const QString &m) { received << m; });
    js().run(QStringLiteral("{}"), QStringLiteral("console.log('qty', 3); sendMessage('consoleLog', 'done'); "
                                                  "sendMessage('other', 'ignored'); 0"));
    EXPECT_EQ(received, (QStringList{"qty 3", "done"}));
}

std::shared_ptr<FormHeader> documentWithHook(const std::optional<QString> &afterGet)
{
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("orders"), std::nullopt, EntityType::local);
    auto document = FormHeader::withData(std::make_shared<Value>(Value{{"items", {{{"qty", 9}}}}, {"status", "open"}}),
                                         definition);
    document->menuPath = std::make_shared<MenuPath>();
    document->menuPath->pathUrl = QStringLiteral("orders");
    document->menuPath->afterGet = afterGet;
    return document;
}

TEST_F(JsHooks, RunJavaScriptsTakesTheAnswerBackIntoTheDocument)
{
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("null")}) {
        auto document = documentWithHook(none);
        JsService::runJavaScripts(document);
        EXPECT_EQ(document->formViewMode, FormViewMode::update);
    }

    auto readOnly = documentWithHook(QStringLiteral("({formViewMode: data.formData.status === 'open' ? 'readOnly' : 'update'})"));
    const Value before = *readOnly->formData;
    JsService::runJavaScripts(readOnly);
    EXPECT_EQ(readOnly->formViewMode, FormViewMode::readOnly);
    EXPECT_EQ(*readOnly->formData, before);

    auto lines = documentWithHook(QStringLiteral("({formData: {items: [{qty: 1}, 5]}})"));
    JsService::runJavaScripts(lines);
    EXPECT_EQ((*lines->formData)["items"], (Value{{{"qty", 1}}}));
    EXPECT_EQ((*lines->formData)["status"], Value("open"));

    auto document = documentWithHook(QStringLiteral("1"));
    JsService::updateFormHeaderWithNewData(Value{{"formViewMode", "FormViewMode.create"}}, *document);
    EXPECT_EQ(document->formViewMode, FormViewMode::create);
    JsService::updateFormHeaderWithNewData(Value{{"formViewMode", "edit"}, {"formData", {{"items", Value::array()}}}}, *document);
    EXPECT_EQ(document->formViewMode, FormViewMode::create);
    EXPECT_EQ((*document->formData)["items"], (Value{{{"qty", 9}}})) << "an empty list leaves the lines";
    JsService::updateFormHeaderWithNewData(Value("text"), *document);
    EXPECT_EQ(document->formViewMode, FormViewMode::create);
}

TEST_F(JsHooks, ANewDefinitionKeepsTheTextControlsTheScreenShows)
{
    auto document = documentWithHook(QStringLiteral("1"));
    auto shown = std::make_shared<MenuFormField>(QStringLiteral("qty"));
    document->formFields->push_back(shown);
    document->fieldTexts->setText(*shown, QStringLiteral("12"));
    const std::shared_ptr<TextController> control = document->fieldTexts->holder(*shown);
    document->entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>(EntityDefinition::FieldList{shown});

    // The script hands the definition back with a relabelled field and one field more.
    document->menuPath->afterGet = QStringLiteral(
        "var d = data.entityDefinition; var f = JSON.parse(d.formFields).fieldData; f[0].label = 'Quantity'; "
        "f.push({name: 'note', label: 'Note'}); d.formFields = JSON.stringify({fieldData: f}); ({entityDefinition: d})");
    JsService::runJavaScripts(document);

    ASSERT_EQ(document->formFields->size(), 2u);
    const auto &qty = (*document->formFields)[0];
    EXPECT_EQ(qty->label, QStringLiteral("Quantity"));
    EXPECT_EQ(document->fieldTexts->find(QStringLiteral("qty")), control)
        << "the new field keeps the text holder the screen observes";
    EXPECT_EQ(document->fieldTexts->text(*qty), QStringLiteral("12"));
    EXPECT_EQ((*document->formFields)[1]->name, QStringLiteral("note"));
    EXPECT_EQ(document->entityDefinition->entityPath, QStringLiteral("orders"));
}

} // namespace
