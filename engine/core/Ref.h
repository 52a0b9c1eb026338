#pragma once
#include <type_traits>

#include "engine/core/HandleTable.h"

namespace engine {

// Weak handle to a scene object or component. Reads as null once the
// target has been destroyed (at the end of the frame of its Destroy).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : h_(o.handle()) {}

    T* get() const { return static_cast<T*>(HandleTable::lookup(h_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    Handle handle() const { return h_; }
    static Ref fromHandle(Handle h) {
        Ref r;
        r.h_ = h;
        return r;
    }
    void reset() { h_ = {}; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    Handle h_;
};

}  // namespace engine
