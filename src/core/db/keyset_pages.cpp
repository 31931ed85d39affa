#include "core/db/keyset_pages.h"

namespace {

// Searches kept at once; a user pages through a few, so older ones are simply dropped.
constexpr size_t kKeptSearches = 32;

} // namespace

std::optional<KeysetPages::Boundary> KeysetPages::endOf(const std::string &search, int page, qint64 changes) const
{
    const auto it = m_searches.find(search);
    if (it == m_searches.end() || it->second.changes != changes)
        return std::nullopt;
    const auto end = it->second.ends.find(page);
    if (end == it->second.ends.end())
        return std::nullopt;
    return end->second;
}

void KeysetPages::remember(const std::string &search, int page, qint64 changes, Boundary boundary)
{
    auto it = m_searches.find(search);
    if (it == m_searches.end()) {
        if (m_searches.size() >= kKeptSearches)
            m_searches.clear();
        it = m_searches.emplace(search, Search{changes, {}}).first;
    } else if (it->second.changes != changes) {
        it->second = Search{changes, {}};
    }
    it->second.ends[page] = std::move(boundary);
}
