#pragma once
// Multicast events with delegate semantics: subscribe and unsubscribe by
// (owner, member) identity; raising walks a snapshot, so handlers may
// subscribe or unsubscribe during the raise. Handlers whose owner is an
// engine Object are skipped once that object is gone.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
public:
    template <class O>
    void add(O* owner, void (O::*m)(Args...)) {
        entries_.push_back(make(owner, m));
    }
    // Removes the last subscription with this identity, like `-=`.
    template <class O>
    void remove(O* owner, void (O::*m)(Args...)) {
        Key k = keyOf(m);
        for (size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].owner == owner && entries_[i].key == k) {
                entries_.erase(entries_.begin() + long(i));
                return;
            }
        }
    }
    // Free handlers identified by an owner token (any pointer) and a tag.
    void add(const void* owner, std::function<void(Args...)> fn, int tag = 0) {
        Entry e;
        e.owner = owner;
        e.key = {};
        std::memcpy(e.key.data(), &tag, sizeof tag);
        e.free = true;
        e.fn = std::make_shared<std::function<void(Args...)>>(std::move(fn));
        entries_.push_back(std::move(e));
    }
    void remove(const void* owner, int tag = 0) {
        Key k{};
        std::memcpy(k.data(), &tag, sizeof tag);
        for (size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].owner == owner && entries_[i].free && entries_[i].key == k) {
                entries_.erase(entries_.begin() + long(i));
                return;
            }
        }
    }
    void removeAll(const void* owner) {
        std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
    }
    template <class O>
    bool contains(O* owner, void (O::*m)(Args...)) const {
        Key k = keyOf(m);
        for (auto& e : entries_)
            if (e.owner == owner && e.key == k) return true;
        return false;
    }

    void raise(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e.alive && !Object::resolve(e.alive)) continue;
            (*e.fn)(args...);
        }
    }
    void operator()(Args... args) const { raise(args...); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    using Key = std::array<char, 2 * sizeof(void*)>;
    struct Entry {
        const void* owner = nullptr;
        Key key{};
        bool free = false;
        Handle alive;  // set when the owner is an engine Object
        std::shared_ptr<std::function<void(Args...)>> fn;
    };
    template <class M>
    static Key keyOf(M m) {
        static_assert(sizeof(M) <= sizeof(Key));
        Key k{};
        std::memcpy(k.data(), &m, sizeof m);
        return k;
    }
    template <class O>
    static Entry make(O* owner, void (O::*m)(Args...)) {
        Entry e;
        e.owner = owner;
        e.key = keyOf(m);
        if constexpr (std::is_base_of_v<Object, O>) e.alive = static_cast<Object*>(owner)->handle();
        e.fn = std::make_shared<std::function<void(Args...)>>([owner, m](Args... a) { (owner->*m)(a...); });
        return e;
    }
    std::vector<Entry> entries_;
};

}  // namespace engine
