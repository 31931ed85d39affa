#include "core/document/document_release.h"

#include "core/document/form_header.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/task.h"

#include <QTimer>

#include <chrono>
#include <deque>
#include <vector>

namespace DocumentRelease {

namespace {

// Work of one turn: past this the rest waits for the next turn, so other events run between.
constexpr std::chrono::milliseconds kTurnBudget{4};

std::deque<std::shared_ptr<FormHeader>> &queue()
{
    static std::deque<std::shared_ptr<FormHeader>> documents;
    return documents;
}

bool &turnPlanned()
{
    static bool planned = false;
    return planned;
}

// The value maps nobody else holds, freed on a pool thread: after the hand-over that thread is
// their only owner.
void freeElsewhere(std::vector<std::shared_ptr<Value>> maps)
{
    if (maps.empty())
        return;
    auto freeing = task::offThread([maps = std::move(maps)]() mutable {
        maps.clear();
        return true;
    });
    task::detach(std::move(freeing));
}

void takeMap(std::shared_ptr<Value> &map, std::vector<std::shared_ptr<Value>> &into)
{
    if (map && map.use_count() == 1)
        into.push_back(std::move(map));
    map.reset();
}

// Takes the document apart when the queue holds it alone: its lines and children go to the back of
// the queue, its maps to a pool thread; what is left of it is freed here.
void letGoOf(std::shared_ptr<FormHeader> document)
{
    if (!document || document.use_count() > 1)
        return; // held elsewhere: that holder frees it
    // What the unsaved-edits question last read of it holds its maps too: let go of first, or the
    // maps (a page's 10,000 lines) outlived the hand-over and were freed here with the document,
    // in one turn (25 ms and more on a busy machine after a save of 10,000 lines).
    document->pendingEditsMemo.reset();
    if (document->formLines && document->formLines.use_count() == 1) {
        for (std::shared_ptr<FormHeader> &line : *document->formLines)
            if (line)
                queue().push_back(std::move(line));
        document->formLines.reset();
    }
    if (document->childForms && document->childForms.use_count() == 1) {
        for (const auto &[key, child] : *document->childForms)
            if (child)
                queue().push_back(child);
        document->childForms.reset();
    }
    std::vector<std::shared_ptr<Value>> maps;
    takeMap(document->formData, maps);
    takeMap(document->formHeaderData, maps);
    takeMap(document->changedData, maps);
    freeElsewhere(std::move(maps));
}

void planTurn();

void runTurn()
{
    turnPlanned() = false;
    const auto until = std::chrono::steady_clock::now() + kTurnBudget;
    while (!queue().empty() && std::chrono::steady_clock::now() < until) {
        std::shared_ptr<FormHeader> next = std::move(queue().front());
        queue().pop_front();
        letGoOf(std::move(next));
    }
    if (!queue().empty())
        planTurn();
}

void planTurn()
{
    if (turnPlanned())
        return;
    turnPlanned() = true;
    QTimer::singleShot(0, &runTurn);
}

} // namespace

void later(std::shared_ptr<FormHeader> document)
{
    if (!document)
        return;
    queue().push_back(std::move(document));
    planTurn();
}

std::size_t waiting()
{
    return queue().size();
}

} // namespace DocumentRelease
