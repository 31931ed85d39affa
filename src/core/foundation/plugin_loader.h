#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <stdexcept>

// The app's parts whose libraries are large and seldom needed (the camera's multimedia stack; the
// barcode library and Qt Svg) are Qt plugins, loaded the first time a scan, a print or a logo
// needs them, from one folder the composition names.
namespace Plugins {

// The folder plugins are loaded from: "plugins" beside the program for the app.
void setFolder(const QString &folder);
[[nodiscard]] QString folder();

// The root object of the plugin `name` (its file name without the platform's suffix), loaded now
// or before; it stays loaded for the life of the process. A plugin file, a link that leads to it,
// or a folder that holds either, that anyone but its owner (this user or the system) can change is
// refused: whoever can change it could run code in the app. Throws std::runtime_error "<what> could not be loaded: <why>".
[[nodiscard]] QObject &load(const QString &name, const QString &what);

} // namespace Plugins

// One plugin's interface, loaded on the first get() from any thread.
template <typename Interface>
class PluginSlot {
public:
    PluginSlot(QString name, QString what) : m_name(std::move(name)), m_what(std::move(what)) {}

    // Throws std::runtime_error when the plugin cannot be loaded or is not an `Interface`.
    [[nodiscard]] const Interface &get()
    {
        if (const Interface *loaded = m_loaded.load(std::memory_order_acquire))
            return *loaded;
        const std::lock_guard lock(m_loading);
        if (const Interface *loaded = m_loaded.load(std::memory_order_acquire))
            return *loaded;
        const Interface *plugin = qobject_cast<Interface *>(&Plugins::load(m_name, m_what));
        if (!plugin)
            throw std::runtime_error((m_what + QStringLiteral(" could not be loaded: the plugin ") + m_name
                                      + QStringLiteral(" is of another kind"))
                                         .toStdString());
        m_loaded.store(plugin, std::memory_order_release);
        return *plugin;
    }

    [[nodiscard]] bool isLoaded() const { return m_loaded.load(std::memory_order_acquire) != nullptr; }

private:
    QString m_name;
    QString m_what;
    std::atomic<const Interface *> m_loaded{nullptr};
    std::mutex m_loading;
};
