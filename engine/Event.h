#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

/// A multicast event. Handlers run in the order they were added. Adding or
/// removing during a raise is safe: a raise calls the handlers that were
/// present when it began and that have not been removed since.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    /// Adds a handler; `owner` lets a subscriber remove all of its handlers.
    std::uint64_t Add(Handler fn, const void* owner = nullptr) {
        std::uint64_t id = ++nextId_;
        entries_.push_back({id, owner, std::move(fn), false});
        return id;
    }
    void Remove(std::uint64_t id) {
        for (auto& e : entries_)
            if (e.id == id) e.removed = true;
        Compact();
    }
    void RemoveOwner(const void* owner) {
        for (auto& e : entries_)
            if (e.owner == owner) e.removed = true;
        Compact();
    }
    void Clear() {
        for (auto& e : entries_) e.removed = true;
        Compact();
    }
    bool HasSubscribers() const {
        for (auto& e : entries_)
            if (!e.removed) return true;
        return false;
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : entries_) n += e.removed ? 0 : 1;
        return n;
    }

    void Raise(Args... args) {
        ++raising_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (entries_[i].removed) continue;
            // Copy: the handler may add entries and reallocate the vector.
            Handler fn = entries_[i].fn;
            fn(args...);
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

private:
    struct Entry {
        std::uint64_t id;
        const void* owner;
        Handler fn;
        bool removed;
    };
    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }
    std::vector<Entry> entries_;
    int raising_ = 0;
    std::uint64_t nextId_ = 0;
};

}  // namespace engine
