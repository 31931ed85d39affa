#pragma once

#include <memory>

class FormHeader;

// Lets go of documents a screen no longer needs without holding the window: a page of 10,000
// lines freed its records, its line documents and their texts in one turn, inside the opening
// of the next screen (100-300 ms).
//
// A document handed over is taken apart over the next turns of the event loop, a few milliseconds
// of it a turn: its line and child documents are let go of one by one, and its value maps (plain
// data, no objects of the window's) are freed on a pool thread. Only what nobody else holds is
// taken apart: a document, a line list or a map still shared with a copy is only let go of, and
// whoever holds it frees it as before. Used on the window's thread only; the queue is its own.
namespace DocumentRelease {

void later(std::shared_ptr<FormHeader> document);

// How many documents are still waiting to be let go of (tests wait for none).
[[nodiscard]] std::size_t waiting();

} // namespace DocumentRelease
