#pragma once

#include <QHash>
#include <QList>

#include <initializer_list>
#include <utility>
#include <vector>

// A map that is walked in the order its keys were first added (QMap sorts its keys, QHash has no
// order). Setting the value of a key already present keeps the key in its place; removing a key
// and adding it again puts it last. The interface follows QMap's, so code written against one
// reads the same against the other: iterators have key() and value(), and a range-for walks the
// values. Two maps are equal when they hold the same entries, whatever their order.
template <class Key, class T>
class OrderedMap {
    using Entries = std::vector<std::pair<Key, T>>;

    template <class Base, class Value>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value *;
        using reference = Value &;

        Iterator() = default;
        explicit Iterator(Base it) : m_it(it) {}
        // An iterator may always be read as a const one.
        template <class OtherBase, class OtherValue>
        Iterator(const Iterator<OtherBase, OtherValue> &other) : m_it(other.base()) {}

        [[nodiscard]] const Key &key() const { return m_it->first; }
        [[nodiscard]] Value &value() const { return m_it->second; }
        Value &operator*() const { return m_it->second; }
        Value *operator->() const { return &m_it->second; }
        Iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        Iterator operator++(int) { return Iterator(m_it++); }
        Iterator &operator--()
        {
            --m_it;
            return *this;
        }
        Iterator operator--(int) { return Iterator(m_it--); }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_it == b.m_it; }

        [[nodiscard]] Base base() const { return m_it; }

    private:
        Base m_it{};
    };

public:
    using key_type = Key;
    using mapped_type = T;
    using size_type = qsizetype;
    using iterator = Iterator<typename Entries::iterator, T>;
    using const_iterator = Iterator<typename Entries::const_iterator, const T>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<Key, T>> entries)
    {
        for (const auto &entry : entries)
            insert(entry.first, entry.second);
    }

    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    [[nodiscard]] qsizetype count() const { return size(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    [[nodiscard]] bool contains(const Key &key) const { return m_index.contains(key); }
    // The value under key, or defaultValue when there is none.
    [[nodiscard]] T value(const Key &key, const T &defaultValue = T()) const
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? defaultValue : m_entries[static_cast<size_t>(*found)].second;
    }
    // Sets the value under key: in place when the key is there, else as the last entry.
    iterator insert(const Key &key, T value)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            const auto at = m_entries.begin() + *found;
            at->second = std::move(value);
            return iterator(at);
        }
        m_index.insert(key, size());
        m_entries.emplace_back(key, std::move(value));
        return iterator(m_entries.end() - 1);
    }
    // The value under key, added last as a default value when the key is not there.
    T &operator[](const Key &key)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend())
            return m_entries[static_cast<size_t>(*found)].second;
        return insert(key, T()).value();
    }
    // Removes the entry under key; answers how many went (0 or 1).
    qsizetype remove(const Key &key)
    {
        const auto found = m_index.constFind(key);
        if (found == m_index.cend())
            return 0;
        erase(iterator(m_entries.begin() + *found));
        return 1;
    }
    // Removes the entry under key and answers its value (a default value when there is none).
    T take(const Key &key)
    {
        const auto found = m_index.constFind(key);
        if (found == m_index.cend())
            return T();
        const auto at = m_entries.begin() + *found;
        T taken = std::move(at->second);
        erase(iterator(at));
        return taken;
    }
    // Removes the entry at it; answers the entry after it.
    iterator erase(const_iterator it)
    {
        const auto position = it.base() - m_entries.cbegin();
        m_index.remove(it.key());
        const auto next = m_entries.erase(m_entries.begin() + position);
        for (auto later = next; later != m_entries.end(); ++later)
            m_index[later->first] = later - m_entries.begin();
        return iterator(next);
    }

    // Removes every entry for which pred(iterator) is true, keeping the order of the others;
    // answers how many went.
    template <class Predicate>
    qsizetype removeIf(Predicate pred)
    {
        Entries kept;
        kept.reserve(m_entries.size());
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!pred(iterator(it)))
                kept.push_back(std::move(*it));
        }
        const qsizetype removed = size() - static_cast<qsizetype>(kept.size());
        m_entries = std::move(kept);
        m_index.clear();
        for (qsizetype i = 0; i < size(); ++i)
            m_index.insert(m_entries[static_cast<size_t>(i)].first, i);
        return removed;
    }

    [[nodiscard]] iterator find(const Key &key)
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? end() : iterator(m_entries.begin() + *found);
    }
    [[nodiscard]] const_iterator find(const Key &key) const { return constFind(key); }
    [[nodiscard]] const_iterator constFind(const Key &key) const
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? cend() : const_iterator(m_entries.cbegin() + *found);
    }

    // Keys and values in the order the keys were added.
    [[nodiscard]] QList<Key> keys() const
    {
        QList<Key> out;
        out.reserve(size());
        for (const auto &entry : m_entries)
            out.append(entry.first);
        return out;
    }
    [[nodiscard]] QList<T> values() const
    {
        QList<T> out;
        out.reserve(size());
        for (const auto &entry : m_entries)
            out.append(entry.second);
        return out;
    }

    [[nodiscard]] iterator begin() { return iterator(m_entries.begin()); }
    [[nodiscard]] iterator end() { return iterator(m_entries.end()); }
    [[nodiscard]] const_iterator begin() const { return cbegin(); }
    [[nodiscard]] const_iterator end() const { return cend(); }
    [[nodiscard]] const_iterator cbegin() const { return const_iterator(m_entries.cbegin()); }
    [[nodiscard]] const_iterator cend() const { return const_iterator(m_entries.cend()); }
    [[nodiscard]] const_iterator constEnd() const { return cend(); }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto &entry : a.m_entries) {
            const auto found = b.m_index.constFind(entry.first);
            if (found == b.m_index.cend() || !(b.m_entries[static_cast<size_t>(*found)].second == entry.second))
                return false;
        }
        return true;
    }

private:
    Entries m_entries;
    QHash<Key, qsizetype> m_index; // key -> position in m_entries
};
