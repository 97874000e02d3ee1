// Ref<T>: a reference to a scene object or component that reads as null once the
// target is destroyed, so a component holding a pointer to something another part
// of the game destroyed never touches freed memory.
#pragma once

#include <cstdint>
#include <cstddef>

namespace bp {

class Tracked;

namespace detail {
struct LifeAnchor {
    Tracked* target;
    std::uint32_t holders;  // the target itself counts as one while it lives
};
}  // namespace detail

// Base of everything a Ref can point at. The anchor is made on first use so
// objects nobody refers to pay nothing.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        if (anchor_) {
            anchor_->target = nullptr;
            if (--anchor_->holders == 0) delete anchor_;
        }
    }
    detail::LifeAnchor* anchor() const {
        if (!anchor_) anchor_ = new detail::LifeAnchor{const_cast<Tracked*>(this), 1};
        return anchor_;
    }

private:
    mutable detail::LifeAnchor* anchor_ = nullptr;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    Ref(const Ref& other) : a_(other.a_) { if (a_) ++a_->holders; }
    Ref(Ref&& other) noexcept : a_(other.a_) { other.a_ = nullptr; }
    Ref& operator=(const Ref& other) {
        if (this != &other) { release(); a_ = other.a_; if (a_) ++a_->holders; }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) { release(); a_ = other.a_; other.a_ = nullptr; }
        return *this;
    }
    Ref& operator=(T* target) { reset(target); return *this; }
    ~Ref() { release(); }

    T* get() const { return a_ && a_->target ? static_cast<T*>(a_->target) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    void reset(T* target) {
        release();
        if (target) { a_ = static_cast<const Tracked*>(target)->anchor(); ++a_->holders; }
    }
    void release() {
        if (a_ && --a_->holders == 0) delete a_;
        a_ = nullptr;
    }
    detail::LifeAnchor* a_ = nullptr;
};

}  // namespace bp
