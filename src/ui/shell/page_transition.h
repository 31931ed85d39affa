#pragma once

class QWidget;

// The desktop page transition: a new page fades in while rising from a quarter of its height
// below. Only a visible page is animated; the page is current at once either way, so nothing
// waits for the animation.
namespace PageTransition {

void fadeUpwards(QWidget *page);

// Ends at once the fade of the page that holds `inside` (or is it), if one is running: the page
// stands where it belongs, without its effect. For a page whose content the user switches during
// its fade: every frame of the fade paints the whole page into an offscreen pixmap, so a large new
// content (a table of thousands of lines) would be painted so at every frame, on top of its own
// first paint. Anything else, no change.
void settle(QWidget *inside);

} // namespace PageTransition
