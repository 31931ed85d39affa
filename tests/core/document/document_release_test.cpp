#include "core/document/document_release.h"
#include "core/document/form_header.h"
#include "core/form/form_pending_edits.h"
#include "core/foundation/work_pool.h"
#include "core/foundation/text_controller.h"
#include "support/printers.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// A lines tab as a page holds it: its items, and a document per line with a text of its own.
std::shared_ptr<FormHeader> pageOf(int lines)
{
    Value items = Value::array();
    for (int i = 0; i < lines; ++i)
        items.push_back(Value{{"n", i}});
    auto page = FormHeader::withData(std::make_shared<Value>(Value{{"items", items}}));
    page->formLines = std::make_shared<FormHeader::Lines>();
    for (int i = 0; i < lines; ++i) {
        auto line = FormHeader::withData(std::make_shared<Value>(items[std::size_t(i)]));
        line->fieldTexts->setText(QStringLiteral("n"), QString::number(i));
        page->formLines->push_back(std::move(line));
    }
    return page;
}

// Turns the event loop until nothing waits and the pool threads are done.
void releaseAll()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (DocumentRelease::waiting() > 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

// A page let go of is freed whole, lines, maps and texts, over the turns after it; what a copy or
// another holder still shares is left as it is.
TEST(DocumentRelease, FreesWhatNobodyHoldsAndLeavesWhatIsShared)
{
    {
        auto page = pageOf(1000);
        const std::weak_ptr<FormHeader> firstLine = page->formLines->front();
        const std::weak_ptr<FormHeader> lastLine = page->formLines->back();
        const std::weak_ptr<Value> items = page->formData;
        const std::weak_ptr<TextController> text = page->formLines->back()->fieldTexts->find(QStringLiteral("n"));
        DocumentRelease::later(std::move(page));
        releaseAll();
        EXPECT_TRUE(firstLine.expired() && lastLine.expired());
        EXPECT_TRUE(items.expired());
        EXPECT_TRUE(text.expired());
    }
    {
        // Held by a screen still: nothing of it is taken.
        auto page = pageOf(10);
        DocumentRelease::later(page);
        releaseAll();
        ASSERT_TRUE(page->formLines && page->formData);
        EXPECT_EQ(page->formLines->size(), 10u);
        EXPECT_TRUE(page->formLines->at(9));
        EXPECT_EQ(page->formData->at("items").size(), 10u);
    }
    {
        // A copy shares the lines: the copy keeps them, the copy's own map too.
        auto page = pageOf(10);
        auto copy = FormHeader::withCopy(*page);
        DocumentRelease::later(std::move(page));
        releaseAll();
        ASSERT_TRUE(copy->formLines);
        EXPECT_EQ(copy->formLines->size(), 10u);
        EXPECT_TRUE(copy->formLines->at(3));
        EXPECT_EQ(copy->formLines->at(3)->fieldTexts->text(QStringLiteral("n")), QStringLiteral("3"));
        EXPECT_EQ(copy->formData->at("items").size(), 10u);
    }
    DocumentRelease::later(nullptr);
    EXPECT_EQ(DocumentRelease::waiting(), 0u);
}

// A page's maps are freed off the window's thread, also once the unsaved-edits question has read
// the page (as Back asks it before the page goes), which keeps what it read beside the document.
TEST(DocumentRelease, APagesMapsAreFreedOffTheWindowsThreadAfterTheQuestionReadThem)
{
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "the question read the page" : "never asked");
        auto page = pageOf(200);
        // The page's items, telling the thread they are freed on.
        std::atomic<bool> freed{false};
        std::atomic<bool> freedHere{false};
        const Value items = page->formData->at("items");
        page->formData = std::shared_ptr<Value>(new Value{{"items", items}}, [&](Value *map) {
            freedHere = QThread::currentThread() == QCoreApplication::instance()->thread();
            delete map;
            freed = true;
        });
        page->formLines->at(5)->fieldTexts->setText(QStringLiteral("n"), QStringLiteral("typed"));
        if (asked) {
            FormPendingEdits::Baseline saved;
            saved.mark(*page);
            EXPECT_FALSE(saved.differs(*page));
        }
        DocumentRelease::later(std::move(page));
        releaseAll();
        ASSERT_TRUE(WorkPool::instance().waitForDone(std::chrono::seconds(20)));
        EXPECT_TRUE(freed);
        EXPECT_FALSE(freedHere) << "freed on the window's thread";
    }
}
