// Event<Args...>: a multicast callback list with zero or more arguments.
//
// Handlers are added by identity (an object and one of its member functions) or as a
// plain callable that returns a token. Raising walks a snapshot taken at raise time:
// handlers added during a raise are not called by it, handlers removed during a raise
// are still called by it (but not by later raises). Adding a handler twice calls it
// twice; removing removes one occurrence; removing an absent handler does nothing.
// An exception escaping a handler is caught and logged; the raise goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {
void LogHandlerException(const char* what);
// Scratch stack for raise snapshots, shared by all events so a steady raise never allocates.
std::vector<void*>& EventScratch();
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
        auto entry = std::make_unique<Entry>();
        entry->callback = std::move(callback);
        entry->token = NextToken();
        EventToken token{entry->token};
        entries_.push_back(std::move(entry));
        return token;
    }

    // Adds `method` on `target` as a handler identified by (target, method).
    template <typename C, typename M>
    void Add(C* target, M method) {
        auto entry = std::make_unique<Entry>();
        entry->callback = [target, method](Args... args) { (target->*method)(args...); };
        entry->target = target;
        entry->methodType = &typeid(M);
        static_assert(sizeof(M) <= sizeof(entry->method), "member pointer too large");
        std::memcpy(entry->method, &method, sizeof(M));
        entry->methodSize = sizeof(M);
        entries_.push_back(std::move(entry));
    }

    void Remove(EventToken token) {
        RemoveFirst([&](const Entry& e) { return token.id != 0 && e.token == token.id; });
    }

    template <typename C, typename M>
    void Remove(C* target, M method) {
        RemoveFirst([&](const Entry& e) {
            return e.target == target && e.methodType && *e.methodType == typeid(M) && e.methodSize == sizeof(M) &&
                   std::memcmp(e.method, &method, sizeof(M)) == 0;
        });
    }

    // Removes every handler whose target is `target` (used when an object is torn down).
    void RemoveAllOf(const void* target) {
        for (auto& e : entries_)
            if (e && e->target == target) Retire(e);
        Compact();
    }

    void Clear() {
        for (auto& e : entries_)
            if (e) Retire(e);
        Compact();
    }

    bool HasListeners() const {
        for (const auto& e : entries_)
            if (e) return true;
        return false;
    }
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& e : entries_)
            if (e) ++n;
        return n;
    }

    void Raise(Args... args) {
        auto& scratch = detail::EventScratch();
        const std::size_t begin = scratch.size();
        for (auto& e : entries_)
            if (e) scratch.push_back(e.get());
        const std::size_t end = scratch.size();
        ++raising_;
        for (std::size_t i = begin; i < end; ++i) {
            auto* entry = static_cast<Entry*>(scratch[i]);
            try {
                entry->callback(args...);
            } catch (const std::exception& ex) {
                detail::LogHandlerException(ex.what());
            } catch (...) {
                detail::LogHandlerException("unknown exception");
            }
        }
        --raising_;
        scratch.resize(begin);
        if (raising_ == 0) {
            retired_.clear();
            Compact();
        }
    }
    void operator()(Args... args) { Raise(args...); }

    // A callable that raises the handlers subscribed at this moment (a copy of the list).
    Callback Snapshot() const {
        std::vector<Callback> copy;
        for (const auto& e : entries_)
            if (e) copy.push_back(e->callback);
        return [copy = std::move(copy)](Args... args) {
            for (const auto& cb : copy) {
                try {
                    cb(args...);
                } catch (const std::exception& ex) {
                    detail::LogHandlerException(ex.what());
                }
            }
        };
    }

private:
    struct Entry {
        Callback callback;
        const void* target = nullptr;
        const std::type_info* methodType = nullptr;
        alignas(std::max_align_t) unsigned char method[32] = {};
        std::size_t methodSize = 0;
        std::uint64_t token = 0;
    };

    static std::uint64_t NextToken() {
        static std::uint64_t next = 0;
        return ++next;
    }

    template <typename Pred>
    void RemoveFirst(Pred pred) {
        for (auto& e : entries_) {
            if (e && pred(*e)) {
                Retire(e);
                break;
            }
        }
        Compact();
    }

    // An entry removed while a raise runs stays alive until the outermost raise ends.
    void Retire(std::unique_ptr<Entry>& e) {
        if (raising_ > 0) retired_.push_back(std::move(e));
        e.reset();
    }
    void Compact() {
        if (raising_ > 0) return; // the raise loop reads the snapshot, not entries_, but keep order stable
        std::erase_if(entries_, [](const auto& e) { return !e; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> retired_;
    int raising_ = 0;
};

} // namespace engine
