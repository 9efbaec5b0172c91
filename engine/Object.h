#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

/// Shared by an object and the weak handles to it; cleared when the object is
/// destroyed (or its scene unloaded), so handles test false from then on.
struct LifeToken {
    bool alive = true;
};

/// Base of everything a weak handle can point at: game objects and components.
class Object {
public:
    Object() : token_(std::make_shared<LifeToken>()), instanceId_(++nextId_) { ++live_; }
    virtual ~Object() {
        token_->alive = false;
        --live_;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False once the object was destroyed.
    bool IsAlive() const { return token_->alive; }
    std::uint64_t InstanceId() const { return instanceId_; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    /// Objects made and not yet freed, in the whole process (leak checks).
    static std::size_t LiveCount() { return live_.load(); }

protected:
    void MarkDead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_;
    std::uint64_t instanceId_;
    static inline std::uint64_t nextId_ = 0;
    static inline std::atomic<std::size_t> live_ = 0;
};

/// Weak handle to an Object (or a class derived from it). `get()` gives null
/// once the target is destroyed or its scene is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    Ref(const Ref<U>& other) { Reset(other.get()); }

    Ref& operator=(T* p) { Reset(p); return *this; }
    Ref& operator=(std::nullptr_t) { Reset(nullptr); return *this; }

    T* get() const {
        if (!ptr_) return nullptr;
        auto t = token_.lock();
        return t && t->alive ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p) token_ = static_cast<const Object*>(p)->Token();
        else token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> token_;
};

}  // namespace engine
