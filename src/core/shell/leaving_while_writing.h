#pragma once

#include <QString>

#include <optional>

// Leaving a page, or closing the window, while a long write runs (a save of thousands of lines
// under its spinner, an import) would end that write undone: its rows are neither saved nor left
// as unsaved edits anyone could be asked about.
namespace LeavingWhileWriting {

// What to tell a user who wants to leave now ("The database is busy with the save of 10000
// lines; ..."); absent when no long write runs and leaving is a matter of unsaved edits alone.
[[nodiscard]] std::optional<QString> refusal();

} // namespace LeavingWhileWriting
