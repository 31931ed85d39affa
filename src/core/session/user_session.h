#pragma once

#include <memory>

class AppInstance;

// One logged-in session of one instance, listed on the start screen's "Sessions" tab. While it
// is there, a new login to the same instance is refused.
struct UserSession {
    std::shared_ptr<AppInstance> instance;
};
