#pragma once

class QWidget;

// The desktop page transition: a new page fades in while rising from a quarter of its height
// below. Only a visible page is animated; the page is current at once either way, so nothing
// waits for the animation.
namespace PageTransition {

void fadeUpwards(QWidget *page);

} // namespace PageTransition
