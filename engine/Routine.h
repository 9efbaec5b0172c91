#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Component;

/// What a suspended routine waits for.
struct WaitState {
    enum class Kind { None, Frame, Seconds, Realtime, FixedStep, Predicate, Routine } kind = Kind::None;
    double until = 0;                  ///< Seconds / Realtime: clock value to reach
    int frame = 0;                     ///< Frame: frame count at the moment of waiting
    std::function<bool()> ready;       ///< Predicate: true to resume
    std::uint64_t routineId = 0;       ///< Routine: the child being waited for
};

// --- Awaitables ---

/// Resume on the next frame.
struct NextFrame {};
/// Resume after this many scaled seconds (frozen while the time scale is 0).
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
};
/// Resume after this many unscaled seconds.
struct SecondsRealtime {
    float seconds;
    explicit SecondsRealtime(float s) : seconds(s) {}
};
/// Resume after the next physics step.
struct NextFixedStep {};
/// Resume on the first frame the predicate holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
};

/// Anything with `bool keepWaiting()` can be awaited; it is asked once per frame.
template <class T>
concept KeepWaiting = requires(T& t) {
    { t.keepWaiting() } -> std::convertible_to<bool>;
};

/// A routine: a coroutine owned by a component and resumed by the frame loop.
/// Create one by calling a coroutine function that returns Routine, then hand
/// it to Component::StartRoutine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitState wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
        std::exception_ptr exception;

        struct Suspend {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(NextFrame);
        Suspend await_transform(Seconds s);
        Suspend await_transform(SecondsRealtime s);
        Suspend await_transform(NextFixedStep);
        Suspend await_transform(WaitUntil w);
        Suspend await_transform(WaitWhile w);
        /// Start a child routine on the same owner and wait for it to end.
        Suspend await_transform(Routine&& child);
        template <KeepWaiting T>
        Suspend await_transform(T& obj) {
            wait = {};
            wait.kind = WaitState::Kind::Predicate;
            wait.ready = [&obj] { return !obj.keepWaiting(); };
            return {};
        }
        template <KeepWaiting T>
            requires(!std::is_lvalue_reference_v<T>)
        Suspend await_transform(T&& obj) {
            auto shared = std::make_shared<std::decay_t<T>>(std::forward<T>(obj));
            wait = {};
            wait.kind = WaitState::Kind::Predicate;
            wait.ready = [shared] { return !shared->keepWaiting(); };
            return {};
        }
        Component* owner = nullptr;
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return bool(handle_); }

private:
    Handle handle_;
};

/// Handle of a started routine. Empty (false) means "none"; a handle keeps
/// testing true after its routine ended, until it is reset.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
    void Reset() { id = 0; }
};

}  // namespace engine
