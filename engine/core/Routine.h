// Frame routines: C++20 coroutines hosted by a component.
//
//   engine::Task Blink(Light& light) {
//       while (true) {
//           light.Toggle();
//           co_await engine::WaitSeconds(0.5f);
//       }
//   }
//   routine = component.StartRoutine(Blink(light));
//
// A Task does nothing until started. Starting runs its first step, up to its first wait,
// inside the starting call. A Task can co_await another Task: the child's first step runs
// at once, and the parent resumes in the same frame, right after the child's last step.
// A routine stops, without running any more of its code, when its host is disabled,
// deactivated or destroyed, or when stopped by its handle. An exception escaping a step
// ends the routine and is logged with the host's path.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class World;
struct RoutineRecord;

class Task {
public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(HandleType h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Task get_return_object() { return Task(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Task() = default;
    explicit Task(HandleType h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    HandleType Handle() const { return handle_; }

    // Awaiting a child task from a parent task.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(HandleType parent) noexcept;
    void await_resume() const {
        if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    HandleType handle_;
};

enum class RoutineWait : std::uint8_t { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Condition };

namespace detail {
void SetWait(Task::HandleType h, RoutineWait kind, double seconds, std::function<bool()>* condition);
}

// co_await NextFrame(): resumes in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::HandleType h) const { detail::SetWait(h, RoutineWait::NextFrame, 0, nullptr); }
    void await_resume() const noexcept {}
};

// co_await WaitSeconds(s): resumes once s seconds of scaled game time have passed, and not before the next frame.
struct WaitSeconds {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::HandleType h) const { detail::SetWait(h, RoutineWait::ScaledSeconds, seconds, nullptr); }
    void await_resume() const noexcept {}
};

// co_await WaitRealSeconds(s): as WaitSeconds, in real (unscaled) time.
struct WaitRealSeconds {
    explicit WaitRealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::HandleType h) const { detail::SetWait(h, RoutineWait::RealSeconds, seconds, nullptr); }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame(): resumes after this frame's layout and render.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::HandleType h) const { detail::SetWait(h, RoutineWait::EndOfFrame, 0, nullptr); }
    void await_resume() const noexcept {}
};

// co_await WaitUntil(pred): checks pred once per frame, from the next frame on.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> pred) : condition(std::move(pred)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::HandleType h) { detail::SetWait(h, RoutineWait::Condition, 0, &condition); }
    void await_resume() const noexcept {}
};

// A handle to a started routine. It reads as not running once the routine ends or is stopped.
class Routine {
public:
    Routine() = default;
    bool IsRunning() const;
    // Stops the routine without running any more of it; does nothing when it has already ended.
    void Stop();
    explicit operator bool() const { return IsRunning(); }

private:
    friend class World;
    Routine(World* world, std::uint32_t index, std::uint32_t generation)
        : world_(world), index_(index), generation_(generation) {}
    World* world_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

} // namespace engine
