#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// One installable service of the process: a pointer to an implementation (not owned), an owning
// pointer or a maker function. Every slot carries a name ("dialog service") and is listed, while
// it lives, in one process-wide register (`ServiceSlots::all`), so a test can walk them and name
// any that the composition left empty.
//
// A slot is an object at namespace scope in its .cpp, made before `main` runs: a slot made on
// first use would be missing from the register exactly when nothing had installed it. Hence no
// static initialiser may install a service; the composition root does, after they all ran.
class ServiceSlotBase {
public:
    ServiceSlotBase(const ServiceSlotBase &) = delete;
    ServiceSlotBase &operator=(const ServiceSlotBase &) = delete;

    [[nodiscard]] const char *name() const { return m_name; }
    [[nodiscard]] virtual bool isEmpty() const = 0;

protected:
    explicit ServiceSlotBase(const char *name);
    ~ServiceSlotBase();

private:
    const char *m_name;
};

namespace ServiceSlots {

// The slots that exist now, in the order they were made.
[[nodiscard]] std::vector<const ServiceSlotBase *> all();

} // namespace ServiceSlots

// `set` answers the service it replaced, so a test can put it back; `get` the installed one
// (empty while none is); `require` throws std::logic_error naming the slot while none is.
template <typename Service>
class ServiceSlot final : public ServiceSlotBase {
public:
    // `name` is a literal: the register keeps the pointer.
    explicit ServiceSlot(const char *name, Service initial = Service{})
        : ServiceSlotBase(name), m_service(std::move(initial))
    {
    }

    Service set(Service service) { return std::exchange(m_service, std::move(service)); }
    [[nodiscard]] const Service &get() const { return m_service; }
    [[nodiscard]] const Service &require() const
    {
        if (!m_service)
            throw std::logic_error(std::string("no ") + name() + " is installed");
        return m_service;
    }
    [[nodiscard]] bool isEmpty() const override { return !m_service; }

private:
    Service m_service;
};
