#pragma once

#include <QtGlobal>

#include <cstddef>

// Gives a value type the equality of an object that is equal only to itself: every made value
// gets a new serial, and copies keep it (a copy stands for the same event or state, as a
// reference to it would). Used by the events and states that must never be mistaken for an
// earlier one of the same kind.
class InstanceIdentity {
public:
    InstanceIdentity();
    InstanceIdentity(const InstanceIdentity &) = default;
    InstanceIdentity &operator=(const InstanceIdentity &) = default;

    [[nodiscard]] quint64 serial() const { return m_serial; }
    [[nodiscard]] std::size_t hash() const { return static_cast<std::size_t>(m_serial); }
    friend bool operator==(const InstanceIdentity &, const InstanceIdentity &) = default;

private:
    quint64 m_serial;
};

// A point in time to the microsecond, taken when a state is made. Two stamps taken by this
// process never compare equal, even inside one clock tick, so a state carrying one is always new.
class StateTime {
public:
    [[nodiscard]] static StateTime now();
    [[nodiscard]] qint64 microsecondsSinceEpoch() const { return m_micros; }
    [[nodiscard]] std::size_t hash() const;
    friend bool operator==(const StateTime &, const StateTime &) = default;

private:
    explicit StateTime(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};
