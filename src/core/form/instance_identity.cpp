#include "core/form/instance_identity.h"

#include <chrono>
#include <functional>

namespace {
// UI thread only, like every controller that makes these.
quint64 g_lastSerial = 0;
qint64 g_lastMicros = 0;
} // namespace

InstanceIdentity::InstanceIdentity() : m_serial(++g_lastSerial) {}

StateTime StateTime::now()
{
    using namespace std::chrono;
    qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // A second stamp within the same microsecond (or after the clock stepped back) moves on by
    // one: states rely on their time to differ from every earlier one.
    if (micros <= g_lastMicros)
        micros = g_lastMicros + 1;
    g_lastMicros = micros;
    return StateTime(micros);
}

std::size_t StateTime::hash() const
{
    return std::hash<qint64>{}(m_micros);
}
