#pragma once

#include <QFunctionPointer>
#include <QString>

#include <atomic>
#include <mutex>

// A module the app opens the first time it is needed (QLibrary), so the libraries under it are
// not loaded before every first screen: the camera, barcodes and drawings, the network. The module
// exports one function that returns its one instance of the interface both sides see in a
// header-only definition.
namespace OnDemandModule {

// Opens the module named `file` beside the program first (an installed app), then in
// `buildFolder`, and returns its `entry` function; the library stays loaded for the life of the
// process. Throws std::runtime_error: "<what> could not be loaded: <why>".
[[nodiscard]] QFunctionPointer open(const QString &file, const char *entry, const char *buildFolder, const char *what);

} // namespace OnDemandModule

// The module's instance, opened on the first get() from any thread.
template <typename Module>
class OnDemand {
public:
    OnDemand(QString file, const char *entry, const char *buildFolder, const char *what)
        : m_file(std::move(file)), m_entry(entry), m_buildFolder(buildFolder), m_what(what)
    {
    }

    [[nodiscard]] const Module &get()
    {
        if (const Module *module = m_loaded.load(std::memory_order_acquire))
            return *module;
        const std::lock_guard lock(m_loading);
        if (const Module *module = m_loaded.load(std::memory_order_acquire))
            return *module;
        using Entry = const Module *(*)();
        const Module *module = reinterpret_cast<Entry>(OnDemandModule::open(m_file, m_entry, m_buildFolder, m_what))();
        m_loaded.store(module, std::memory_order_release);
        return *module;
    }

    [[nodiscard]] bool isLoaded() const { return m_loaded.load(std::memory_order_acquire) != nullptr; }

private:
    QString m_file;
    const char *m_entry;
    const char *m_buildFolder;
    const char *m_what;
    std::atomic<const Module *> m_loaded{nullptr};
    std::mutex m_loading;
};
