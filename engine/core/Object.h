// Object: the base of everything the scene owns (scene objects and components), and
// Handle<T>, the weak reference that reads as empty once its target is destroyed.
//
// Every Object takes a slot in one process-wide table; a slot carries a generation that
// grows when its object dies, so a handle (slot index + generation) never dangles and
// costs no allocation to copy or test.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t SlotIndex() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }
    // False from the moment destruction starts (before the memory is released).
    bool IsAlive() const;

protected:
    // Called by the world when destruction starts: handles read empty from here on.
    void ReleaseSlot();
    friend class World;
    friend class SceneObject;

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

namespace detail {
// Slot table shared by all handles.
Object* ResolveSlot(std::uint32_t slot, std::uint32_t generation);
} // namespace detail

// Weak handle to an Object-derived type or to an interface implemented by one.
// The pointer is cached when the handle is made; it is handed out only while the
// target's slot still carries the generation the handle was made with.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : slot_(other.slot_), generation_(other.generation_), ptr_(other.ptr_) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        slot_ = 0;
        generation_ = 0;
        if (!target) return;
        const Object* object = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            object = dynamic_cast<const Object*>(target);
        }
        if (!object || !object->IsAlive()) {
            ptr_ = nullptr;
            return;
        }
        slot_ = object->SlotIndex();
        generation_ = object->Generation();
    }

    T* Get() const {
        if (!ptr_) return nullptr;
        return detail::ResolveSlot(slot_, generation_) ? ptr_ : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }

    // Two handles are equal when they name the same live target (empty equals empty).
    template <typename U>
    bool operator==(const Handle<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(const T* other) const { return Get() == other; }

private:
    template <typename U> friend class Handle;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    T* ptr_ = nullptr;
};

} // namespace engine
