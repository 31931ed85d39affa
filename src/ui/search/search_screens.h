#pragma once

// The window's side of the search engine's screen openers. A form opens the entity form screen over
// its controller; until the result screen is built, a result opens a stand-in page that names what
// would be shown. The progress sheet is the kit's progress pop-up.
namespace SearchScreens {

// Registers the stand-in pages and installs the openers (once, at start).
void install();

} // namespace SearchScreens
