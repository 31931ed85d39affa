#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// One installable service of the process: a pointer to an implementation (not owned) or a maker
// function. `set` answers the one it replaced, so a test can put it back; `get` the installed one
// (empty while none is); `require` throws std::logic_error naming the service while none is.
// A slot holding a function lives in a function-local static, so it is made before first use.
template <typename Service>
class ServiceSlot {
public:
    Service set(Service service) { return std::exchange(m_service, std::move(service)); }
    [[nodiscard]] const Service &get() const { return m_service; }
    [[nodiscard]] const Service &require(const char *what) const
    {
        if (!m_service)
            throw std::logic_error(std::string("no ") + what + " is installed");
        return m_service;
    }

private:
    Service m_service{};
};
