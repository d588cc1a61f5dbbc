// Event<Args...>: a multicast callback list with zero or more arguments.
//
// Handlers are added by identity (an object and one of its member functions) or as a
// plain callable that returns a token. A raise calls the handlers subscribed when it
// starts: handlers added during a raise are not called by it, handlers removed during a
// raise are still called by it (but not by later raises). Adding a handler twice calls it
// twice; removing removes one occurrence; removing an absent handler does nothing.
// When the object of a member handler is a scene object or a component, the handler
// is skipped from the moment that object's destruction starts, and dropped: a subscriber
// that never unsubscribes is never called after its end.
// A raise walks the list in place and allocates nothing; raises may nest. An exception
// escaping a handler is caught and logged; the raise goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
void LogHandlerException(const char* what);
} // namespace detail

// Returned by Add(callable); pass it to Remove to take that handler out.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Add(Callback callback) {
        auto& entry = Append();
        entry.handler.callback = std::move(callback);
        entry.token = NextToken();
        return EventToken{entry.token};
    }

    // Adds `method` on `target` as a handler identified by (target, method).
    template <typename C, typename M>
    void Add(C* target, M method) {
        static_assert(sizeof(M) <= sizeof(Handler::method), "member pointer too large");
        auto& entry = Append();
        Handler& h = entry.handler;
        h.target = const_cast<std::remove_const_t<C>*>(target);
        if (Object* object = AsObject(h.target, static_cast<C*>(nullptr))) {
            h.tracksTarget = true;
            h.weak.Reset(object); // empty already when its destruction has started
        }
        std::memcpy(h.method, &method, sizeof(M));
        h.invoke = [](const Handler& self, Args... args) {
            M m;
            std::memcpy(&m, self.method, sizeof(M));
            (static_cast<C*>(self.target)->*m)(args...);
        };
        entry.methodType = &typeid(M);
    }

    void Remove(EventToken token) {
        if (token.id == 0) return;
        RemoveFirst([&](const Entry& e) { return e.token == token.id; });
    }

    template <typename C, typename M>
    void Remove(C* target, M method) {
        const void* identity = target;
        RemoveFirst([&](const Entry& e) {
            return e.handler.target == identity && e.methodType && *e.methodType == typeid(M) &&
                   std::memcmp(e.handler.method, &method, sizeof(M)) == 0;
        });
    }

    // Removes every handler whose target is `target` (used when an object is torn down).
    void RemoveAllOf(const void* target) {
        for (auto& e : entries_)
            if (e->handler.target == target) Retire(*e);
        Compact();
    }

    void Clear() {
        for (auto& e : entries_) Retire(*e);
        Compact();
    }

    bool HasListeners() const {
        for (const auto& e : entries_)
            if (IsLive(*e)) return true;
        return false;
    }
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& e : entries_)
            if (IsLive(*e)) ++n;
        return n;
    }

    void Raise(Args... args) {
        // Entries are only appended while a raise runs (removal marks them), so the first
        // `count` are the ones subscribed now, and each stays where it is until the outermost
        // raise ends, even when a handler adds more.
        const std::size_t count = entries_.size();
        const std::uint64_t start = ++stamp_;
        ++raising_;
        for (std::size_t i = 0; i < count; ++i) {
            Entry& e = *entries_[i];
            if (e.removedAt != 0 && e.removedAt < start) continue; // removed before this raise
            if (!e.handler.TargetAlive()) {
                Retire(e);
                continue;
            }
            e.handler.Call(args...);
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    // A callable that raises the handlers subscribed at this moment (a copy of the list). It
    // skips a member handler whose object has been destroyed since.
    Callback Snapshot() const {
        std::vector<Handler> copy;
        for (const auto& e : entries_)
            if (IsLive(*e)) copy.push_back(e->handler);
        return [copy = std::move(copy)](Args... args) {
            for (const Handler& h : copy)
                if (h.TargetAlive()) h.Call(args...);
        };
    }

private:
    // What a subscription calls: a callable, or a member function on a target.
    struct Handler {
        Callback callback;
        void (*invoke)(const Handler&, Args...) = nullptr;
        void* target = nullptr;
        Handle<Object> weak;       // the target as an engine object, when it is one
        bool tracksTarget = false; // the target is an engine object: call it only while it lives
        alignas(std::max_align_t) unsigned char method[32] = {};

        bool TargetAlive() const { return !tracksTarget || weak.Get() != nullptr; }
        void Call(Args... args) const {
            try {
                if (invoke)
                    invoke(*this, args...);
                else
                    callback(args...);
            } catch (const std::exception& ex) {
                detail::LogHandlerException(ex.what());
            } catch (...) {
                detail::LogHandlerException("unknown exception");
            }
        }
    };
    struct Entry {
        Handler handler;
        const std::type_info* methodType = nullptr;
        std::uint64_t token = 0;
        std::uint64_t removedAt = 0; // the stamp of its removal; 0 while subscribed
    };

    // The target as an engine object, or nullptr when it is not one.
    template <typename C>
    static Object* AsObject(void* target, C*) {
        using Plain = std::remove_const_t<C>;
        auto* typed = static_cast<Plain*>(target);
        if constexpr (std::is_base_of_v<Object, Plain>)
            return typed;
        else if constexpr (std::is_polymorphic_v<Plain>)
            return dynamic_cast<Object*>(typed); // an interface implemented by an object
        else
            return nullptr;
    }

    static std::uint64_t NextToken() {
        static std::uint64_t next = 0;
        return ++next;
    }

    static bool IsLive(const Entry& e) { return e.removedAt == 0 && e.handler.TargetAlive(); }

    Entry& Append() {
        // Before the list grows, drop the subscriptions of destroyed objects, so an event that
        // is seldom raised does not gather them.
        if (raising_ == 0 && entries_.size() == entries_.capacity()) {
            for (auto& e : entries_)
                if (!e->handler.TargetAlive()) Retire(*e);
            Compact();
        }
        entries_.push_back(std::make_unique<Entry>());
        return *entries_.back();
    }

    template <typename Pred>
    void RemoveFirst(Pred pred) {
        for (auto& e : entries_) {
            if (IsLive(*e) && pred(*e)) {
                Retire(*e);
                break;
            }
        }
        Compact();
    }

    void Retire(Entry& e) {
        if (e.removedAt == 0) e.removedAt = ++stamp_;
        dirty_ = true;
    }
    // Erases removed entries once no raise is walking the list.
    void Compact() {
        if (raising_ > 0 || !dirty_) return;
        std::erase_if(entries_, [](const auto& e) { return e->removedAt != 0; });
        dirty_ = false;
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t stamp_ = 0; // grows with every raise and every removal
    int raising_ = 0;
    bool dirty_ = false;
};

} // namespace engine
