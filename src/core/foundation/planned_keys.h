#pragma once

#include "core/foundation/value.h"

#include <string>
#include <string_view>
#include <vector>

// The keys, in order, of the rows a positional reader planned for. The rows of one query or reply
// share them, so a reader plans once where each value lies and only checks each row against the
// plan; a row with other keys makes a new plan.
class PlannedKeys
{
public:
    // Whether a plan was made and `entries` has exactly its keys, in its order.
    [[nodiscard]] bool fit(const Value::object_t &entries) const
    {
        if (!m_planned || entries.size() != m_keys.size())
            return false;
        for (size_t i = 0; i < m_keys.size(); ++i)
            if ((entries.begin() + static_cast<std::ptrdiff_t>(i))->first != m_keys[i])
                return false;
        return true;
    }
    // Plans for the keys of `entries`.
    void take(const Value::object_t &entries)
    {
        m_keys.clear();
        for (const auto &entry : entries)
            m_keys.push_back(entry.first);
        m_planned = true;
    }
    // Where `key` stands in the planned rows; -1 when they lack it.
    [[nodiscard]] int positionOf(std::string_view key) const
    {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == key)
                return static_cast<int>(i);
        return -1;
    }
    [[nodiscard]] const std::vector<std::string> &keys() const { return m_keys; }

private:
    std::vector<std::string> m_keys;
    bool m_planned = false;
};
