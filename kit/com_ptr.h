// kit com_ptr: one counted reference to a COM interface, given back when it goes.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace kit {

template <typename Interface>
class com_ptr {
public:
    com_ptr() noexcept = default;
    ~com_ptr() { reset(); }

    // Takes over a reference the caller holds (a fresh object, an out-parameter's).
    static com_ptr adopt(Interface* p) noexcept {
        com_ptr owner;
        owner.p_ = p;
        return owner;
    }
    // Takes a reference of its own to an interface someone else holds.
    static com_ptr share(Interface* p) noexcept {
        if (p) p->AddRef();
        return adopt(p);
    }

    com_ptr(const com_ptr& other) noexcept : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    com_ptr& operator=(const com_ptr& other) noexcept {
        if (this != &other) *this = share(other.p_);
        return *this;
    }
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }

    Interface* get() const noexcept { return p_; }
    Interface* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For an out-parameter: what was held goes first, then the call fills the slot.
    Interface** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Hands the reference to the caller, who must release it (an out-parameter of ours).
    Interface* detach() noexcept { return std::exchange(p_, nullptr); }

    void reset() noexcept {
        if (Interface* old = std::exchange(p_, nullptr)) old->Release();
    }

    // Another interface of the same object; empty when it has none.
    template <typename Other>
    com_ptr<Other> query() const noexcept {
        com_ptr<Other> other;
        if (p_) p_->QueryInterface(__uuidof(Other), other.put_void());
        return other;
    }

private:
    Interface* p_ = nullptr;
};

}  // namespace kit
