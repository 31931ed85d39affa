// The dock's pinned forms and the browser opener, without any widget.
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/global_states.h"
#include "core/shell/pinned_windows.h"
#include "core/shell/screen_state.h"
#include "core/shell/url_opener.h"
#include "support/printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Gives a pin just the document and its path, which is what the key is made from; menu path and
// instance stay null.
GlobalStates::PinnedForm pinnableForm(const QString &path)
{
    auto header = std::make_shared<FormHeader>();
    header->entityPath = path;
    return {header, nullptr, nullptr};
}

// Lists keys in the container's own order, so comparisons with this list check order as well as
// content.
QStringList pinnedKeys()
{
    QStringList keys;
    const auto &forms = PinnedWindows::all();
    for (auto it = forms.begin(); it != forms.end(); ++it)
        keys << it.key();
    return keys;
}

class PinnedWindowsTest : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }
};

// A key is a running number, an underscore and the path. The number never goes back on a removal,
// while the count does: after pins 1 and 2 and the removal of 1, the next key starts with 3
// although two forms are pinned.
TEST_F(PinnedWindowsTest, APinAfterARemovalGetsAKeyOfItsOwnAndTheCountFollowsTheForms)
{
    QSignalSpy counted(&ScreenState::changeNotifiers(), &ChangeNotifiers::noOfWindowsChanged);

    const auto a = PinnedWindows::pin(pinnableForm("purchaseOrders"));
    const auto b = PinnedWindows::pin(pinnableForm("receipts"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, "1_purchaseOrders");
    EXPECT_EQ(*b, "2_receipts");
    EXPECT_TRUE(PinnedWindows::remove(*a));
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 1);

    // A counter that went down with the removal would hand out "2_receipts" again and drop the pin.
    const auto c = PinnedWindows::pin(pinnableForm("receipts"));
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, "3_receipts");
    EXPECT_EQ(pinnedKeys(), (QStringList{"2_receipts", "3_receipts"}));
    EXPECT_EQ(PinnedWindows::count(), 2);
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 2);
    // Every pin and removal told the listeners: 1, 2, 1, 2.
    ASSERT_EQ(counted.count(), 4);
    EXPECT_EQ(counted.last().at(0).toInt(), 2);
}

TEST_F(PinnedWindowsTest, RemovingAnUnknownKeyChangesNothing)
{
    ASSERT_TRUE(PinnedWindows::pin(pinnableForm("items")));
    // Created after the pin, so that the pin's own signal is not counted and zero means the failed
    // removal was silent.
    QSignalSpy counted(&ScreenState::changeNotifiers(), &ChangeNotifiers::noOfWindowsChanged);
    EXPECT_FALSE(PinnedWindows::remove("7_items"));
    EXPECT_EQ(PinnedWindows::count(), 1);
    EXPECT_EQ(counted.count(), 0);
}

// The document's own path is unset here, so the key takes the definition's path. A pin without a
// document answers nullopt and leaves the count at 1.
TEST_F(PinnedWindowsTest, KeyedByTheDocumentsPathElseItsDefinitionsAndNoDocumentIsNoPin)
{
    auto definitionOnly = std::make_shared<FormHeader>();
    definitionOnly->entityDefinition = std::make_shared<EntityDefinition>();
    definitionOnly->entityDefinition->entityPath = "workOrders";
    EXPECT_EQ(PinnedWindows::pin({definitionOnly, nullptr, nullptr}), "1_workOrders");

    EXPECT_EQ(PinnedWindows::pin({nullptr, nullptr, nullptr}), std::nullopt);
    EXPECT_EQ(PinnedWindows::count(), 1);
    ASSERT_TRUE(PinnedWindows::find("1_workOrders"));
    EXPECT_EQ(PinnedWindows::find("1_workOrders")->formHeader, definitionOnly);
}

// The running number belongs to the screen state too: after the reset the same path gets 1_items
// again, not 2_items.
TEST_F(PinnedWindowsTest, PinsAreForgottenWithTheScreenState)
{
    ASSERT_TRUE(PinnedWindows::pin(pinnableForm("items")));
    GlobalStates::reset();
    EXPECT_EQ(PinnedWindows::count(), 0);
    EXPECT_EQ(PinnedWindows::pin(pinnableForm("items")), "1_items");
}

// Underscores become blanks and the rest of a word is lowered, so the inner capital of
// purchaseOrders is lost while work_orders becomes two words.
TEST(PinnedWindowCaption, KeysReadAsCapitalisedWords)
{
    EXPECT_EQ(PinnedWindows::caption("3_purchaseOrders"), "3 Purchaseorders");
    EXPECT_EQ(PinnedWindows::caption("12_work_orders"), "12 Work Orders");
}

// Stands in for the browser: it notes the addresses it receives and gives back a settable answer,
// so a refusal can be played as well.
class RecordingOpener : public UrlOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

TEST(UrlOpenerTest, OnlyWebAddressesReachTheBrowser)
{
    RecordingOpener browser;
    // The opener is shared by the process and held by address. The previous one is kept and put
    // back at the end, before the local object dies.
    UrlOpener *previous = UrlOpeners::setOpener(&browser);
    struct Case {
        const char *address;
        bool opened;
    };
    const Case cases[] = {
        {"https://docs.example.com/guide", true},
        {"  http://example.com  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/relative/path", false},
        {"", false},
        {"https://", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UrlOpeners::open(c.address), c.opened) << c.address;
    // Shows that refused addresses never reached the opener, which the false answers alone would
    // not prove.
    EXPECT_EQ(browser.opened, (QStringList{"https://docs.example.com/guide", "http://example.com"}));

    browser.answer = false;
    EXPECT_FALSE(UrlOpeners::open("https://example.com")); // the browser refused
    UrlOpeners::setOpener(nullptr);
    EXPECT_FALSE(UrlOpeners::open("https://example.com")); // none installed
    UrlOpeners::setOpener(previous);
}

} // namespace
