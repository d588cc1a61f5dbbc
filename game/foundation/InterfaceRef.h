// InterfaceRef<T>: a reference to something that implements interface T and may be a scene
// component (which can be destroyed under us) or a plain object its owner keeps alive.
//
// When the target is an engine::Object the reference reads as empty from the moment the
// target's destruction starts, like engine::Handle; a plain object is referenced as is.
#pragma once

#include "engine/core/Object.h"

template <typename T>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(T* target) { Reset(target); }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        guard_.Reset(target ? dynamic_cast<engine::Object*>(target) : nullptr);
        guarded_ = static_cast<bool>(guard_);
        if (target && !guarded_ && dynamic_cast<engine::Object*>(target)) ptr_ = nullptr; // already destroyed
    }
    T* Get() const { return guarded_ && !guard_ ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Same target (a destroyed target compares as none).
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(const InterfaceRef& other) const { return Get() == other.Get(); }

private:
    T* ptr_ = nullptr;
    engine::Handle<engine::Object> guard_;
    bool guarded_ = false;
};
