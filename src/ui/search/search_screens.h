#pragma once

// The window's side of the search engine: the entity search screen (as a page and inside the
// search dialog), the result screen a search opens, the entity form screen over a prepared
// controller, the progress sheet, and the handler of the grid's row actions.
namespace SearchScreens {

// Registers the pages and installs the openers and the row-action handler (once, at start).
void install();

} // namespace SearchScreens
