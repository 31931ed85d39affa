#pragma once

// Puts the search engine's roads in place for the rest of the app: the form links every screen
// opens forms through, the field look-up behind the list-of-values picker, and the override that
// fills a posted document's lines. Called once at start.
namespace SearchEngine {

void install();

} // namespace SearchEngine
