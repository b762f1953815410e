#pragma once

#include <cstddef>
#include <list>
#include <utility>

namespace korvi::events::detail {

// A list in insertion order that may change while it is being walked: an entry
// appended during a walk is reached by that walk, and an entry removed during a
// walk is skipped and freed once the outermost walk has ended, so that neither
// the walk nor a callable that removes itself is left on a freed node.
template <typename T>
class WalkSafeList {
    struct Entry {
        T value;
        bool live = true;
    };

public:
    using Handle = typename std::list<Entry>::iterator;

    WalkSafeList() = default;
    WalkSafeList(WalkSafeList const&) = delete;
    WalkSafeList& operator=(WalkSafeList const&) = delete;

    Handle append(T value) {
        m_entries.push_back(Entry{std::move(value)});
        ++m_size;
        return std::prev(m_entries.end());
    }

    void remove(Handle handle) {
        if (!handle->live)
            return;
        handle->live = false;
        --m_size;
        if (m_walks == 0)
            m_entries.erase(handle);
        else
            m_hasRemoved = true;
    }

    // The number of entries not removed.
    std::size_t size() const { return m_size; }

    template <typename Predicate>
    bool containsIf(Predicate predicate) const {
        for (auto const& entry : m_entries)
            if (entry.live && predicate(entry.value))
                return true;
        return false;
    }

    // Calls function(value) for every live entry in order; an exception from
    // a call ends the walk and reaches the caller.
    template <typename Function>
    void forEach(Function&& function) {
        WalkGuard guard{*this};
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->live)
                function(it->value);
    }

private:
    struct WalkGuard {
        explicit WalkGuard(WalkSafeList& list) : list(list) { ++list.m_walks; }
        ~WalkGuard() {
            if (--list.m_walks == 0 && list.m_hasRemoved)
                list.eraseRemoved();
        }
        WalkSafeList& list;
    };

    void eraseRemoved() {
        m_hasRemoved = false;
        std::erase_if(m_entries, [](Entry const& entry) { return !entry.live; });
    }

    std::list<Entry> m_entries;
    std::size_t m_size = 0;
    int m_walks = 0;
    bool m_hasRemoved = false;
};

}  // namespace korvi::events::detail
