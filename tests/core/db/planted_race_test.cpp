#include "core/foundation/off_thread.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// Races planted on purpose. They are disabled: only scripts/thread-sanitize.sh runs them, one at a
// time, and it fails unless the sanitizer stops each one. So the run's options and suppressions
// are shown, on every run, to still catch a race in our own code: on a value of ours, and on a
// text of ours that both threads change inside Qt's own functions.
namespace {

// Both sides change `shared` with nothing ordering them: the window's thread after it handed the
// work over, the pool thread before it hands its answer back.
template <typename Shared, typename Change>
void changeOnBothThreads(Shared &shared, Change change)
{
    auto work = task::offThread([&shared, change] {
        change(shared);
        return 0;
    });
    change(shared);
    (void)awaitTask(std::move(work));
}

} // namespace

TEST(DISABLED_PlantedRace, OnACounterOfOurs)
{
    int counter = 0;
    changeOnBothThreads(counter, [](int &c) {
        for (int i = 0; i < 1000; ++i)
            ++c;
    });
    EXPECT_GT(counter, 0);
}

TEST(DISABLED_PlantedRace, OnATextOfOursChangedInsideQt)
{
    QString text;
    changeOnBothThreads(text, [](QString &t) {
        for (int i = 0; i < 1000; ++i)
            t.append(QStringLiteral("grows past its capacity"));
    });
    EXPECT_FALSE(text.isEmpty());
}
