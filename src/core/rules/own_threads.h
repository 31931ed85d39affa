#pragma once

#include <chrono>

// The threads this process starts of its own: the WorkPool's runs (task::offThread: drawings, file
// reads, a long write's commit), the serving thread of the database's background reads, and the
// JavaScript hooks' workers. None may outlive what it reads, so whoever ends the process (the
// app's main, a test main) waits for them before its statics go.
namespace OwnThreads {

// Waits until the pool's runs and the hooks' workers have ended and stops the reads' serving
// thread. False when something still runs after `limit` (a hook inside a built-in that ignores
// its deadline); the caller says so and goes on ending.
bool waitForAll(std::chrono::milliseconds limit);

} // namespace OwnThreads
