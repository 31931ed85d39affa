#pragma once

// The window's side of the search engine's screen openers. Until the search and form screens are
// built, a result or form opens a stand-in page that names what would be shown, and the progress
// sheet is the kit's progress pop-up.
namespace SearchScreens {

// Registers the stand-in pages and installs the openers (once, at start).
void install();

} // namespace SearchScreens
