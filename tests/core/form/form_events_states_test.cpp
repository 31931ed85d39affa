/*
 * Checks how form header events and states compare, hash and print. Two tests walk a table of
 * value pairs, compare each pair with == and, where the pair is meant to be equal, also ask for
 * equal hashes. The others pin exact texts and the strict order of state times. Equality matters
 * beyond these tests, because the controller does not emit a state that equals the one it holds.
 */
#include "core/document/form_header.h"
#include "core/form/form_header_event.h"
#include "core/form/form_header_state.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Separate Create, Refresh and Copy instances differ while a copy of a Create equals its source,
// so whatever tells them apart is set when the event is made and survives copying. Update goes by
// its stamp: the same stamp or none on both sides is equal, one millisecond apart is not.
TEST(FormHeaderEvents, OnlyFetchGetAndReadAreEqualAcrossInstances)
{
    struct Case {
        const char *what;
        FormHeaderEvent a;
        FormHeaderEvent b;
        bool equal;
    };
    const CreateFormHeaderEvent create;
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1734120000000);
    const std::vector<Case> cases{
        {"two Get", GetFormHeaderEvent{}, GetFormHeaderEvent{}, true},
        {"two Fetch", FetchFormHeaderEvent{}, FetchFormHeaderEvent{}, true},
        {"two Read", ReadFormHeaderEvent{}, ReadFormHeaderEvent{}, true},
        {"Get and Read", GetFormHeaderEvent{}, ReadFormHeaderEvent{}, false},
        {"two separate Create", CreateFormHeaderEvent{}, CreateFormHeaderEvent{}, false},
        {"a Create and its copy", create, create, true},
        {"two separate Refresh", RefreshFormHeaderEvent{}, RefreshFormHeaderEvent{}, false},
        {"two separate Copy", CopyFormHeaderEvent{}, CopyFormHeaderEvent{}, false},
        {"Update with one stamp", UpdateFormHeaderEvent{SaveRoad::cloud, stamp}, UpdateFormHeaderEvent{SaveRoad::cloud, stamp}, true},
        {"Update without stamps", UpdateFormHeaderEvent{SaveRoad::cloud}, UpdateFormHeaderEvent{SaveRoad::cloud}, true},
        {"Update with two stamps", UpdateFormHeaderEvent{SaveRoad::cloud, stamp}, UpdateFormHeaderEvent{SaveRoad::cloud, stamp.addMSecs(1)}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equal values must hash alike, while unequal ones may share a hash, so unequal rows are
        // left out here.
        if (c.equal)
            EXPECT_EQ(hashOf(c.a), hashOf(c.b));
    }
    EXPECT_EQ(hashOf(GetFormHeaderEvent{}), 0u);
}

TEST(FormHeaderEvents, TextForms)
{
    EXPECT_EQ(toText(ReadFormHeaderEvent{}), QStringLiteral("ReadFormHeaderEvent{}"));
    EXPECT_EQ(toText(GetFormHeaderEvent{}), QStringLiteral("GetFormHeaderEvent{}"));
    EXPECT_EQ(toText(FetchFormHeaderEvent{}), QStringLiteral("FetchFormHeaderEvent{}"));
    EXPECT_EQ(toText(CopyFormHeaderEvent{}), QStringLiteral("CopyFormHeaderEvent{}"));
    EXPECT_EQ(toText(CopyToNewFormHeaderEvent{}), QStringLiteral("CopyToNewFormHeaderEvent{}"));
    // Print has no brace form like the ones above and falls back to a generic text with its type
    // name.
    EXPECT_EQ(toText(PrintFormHeaderEvent{}), QStringLiteral("Instance of 'PrintFormHeaderEvent'"));
}

TEST(FormHeaderStates, EqualityDecidesWhatIsEmittedAgain)
{
    const auto document = FormHeader::path(QStringLiteral("orders"));
    const FormHeaderLoaded loaded{document};
    struct Case {
        const char *what;
        FormHeaderState a;
        FormHeaderState b;
        bool equal;
    };
    // Loaded and Updated differ on each construction even over one document, so a repeated load or
    // save is emitted again. Refreshed goes by its document: the same one is equal, two made from
    // the same path are not.
    const std::vector<Case> cases{
        {"two Loading", FormHeaderLoading{}, FormHeaderLoading{}, true},
        {"two Initial", FormHeaderInitial{}, FormHeaderInitial{}, true},
        {"Loaded of one document made twice", FormHeaderLoaded{document}, FormHeaderLoaded{document}, false},
        {"a Loaded and its copy", loaded, loaded, true},
        {"Updated made twice", FormHeaderUpdated{document}, FormHeaderUpdated{document}, false},
        {"Refreshed of one document", FormHeaderRefreshed{document}, FormHeaderRefreshed{document}, true},
        {"Refreshed of two documents", FormHeaderRefreshed{document},
         FormHeaderRefreshed{FormHeader::path(QStringLiteral("orders"))}, false},
        {"Error with one message", FormHeaderError{QStringLiteral("x")}, FormHeaderError{QStringLiteral("x")}, true},
        {"Error with two messages", FormHeaderError{QStringLiteral("x")}, FormHeaderError{QStringLiteral("y")}, false},
        {"Printed and Exported", FormHeaderPrinted{QStringLiteral("x")}, FormHeaderExported{QStringLiteral("x")},
         false},
        {"definition updated yes and no", FormHeaderEntityDefinitionUpdated{true},
         FormHeaderEntityDefinitionUpdated{false}, false},
        {"two AccessDenied", FormHeaderAccessDenied{}, FormHeaderAccessDenied{}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        if (c.equal)
            EXPECT_EQ(hashOf(c.a), hashOf(c.b));
    }
    EXPECT_EQ(hashOf(FormHeaderInitial{}), 0u);
    // Refreshed hashes to 0 although it carries a document, the same as Initial, so a hash alone
    // cannot tell these states apart.
    EXPECT_EQ(hashOf(FormHeaderRefreshed{document}), 0u);
}

TEST(FormHeaderStates, TimesAreNewEvenWithinOneClockTick)
{
    // Many stamps in a row: each later than the one before, never equal.
    StateTime previous = StateTime::now();
    for (int i = 0; i < 1000; ++i) {
        const StateTime next = StateTime::now();
        // ASSERT stops at the first pair out of order. As each stamp is strictly later than its
        // predecessor, all 1001 differ.
        ASSERT_GT(next.microsecondsSinceEpoch(), previous.microsecondsSinceEpoch());
        previous = next;
    }
}

TEST(FormHeaderStates, TextFormsNameTheStateAndItsPayload)
{
    EXPECT_EQ(toText(FormHeaderError{QStringLiteral("Not found")}), QStringLiteral("FormHeaderError{message: Not found}"));
    EXPECT_EQ(toText(FormHeaderLoading{}), QStringLiteral("FormHeaderLoading{}"));
    // stateName gives the bare type name, without the braces and payload that toText adds.
    EXPECT_EQ(stateName(FormHeaderAccessDenied{}), QStringLiteral("FormHeaderAccessDenied"));
}

} // namespace
