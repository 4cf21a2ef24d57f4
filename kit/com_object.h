// kit com_object: the IUnknown of the program's own COM objects: a counted life
// on the heap and QueryInterface over the interfaces the object lists.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <new>
#include <utility>

#include "kit/com_ptr.h"

namespace kit {

// An object made by make_com starts with the one reference make_com hands out;
// the last Release deletes it. Interfaces are answered by their own IID, and
// IUnknown by the first of them; an object whose interface derives from another
// (IStream from ISequentialStream) answers the base through base_interface.
template <typename First, typename... Rest>
class com_object : public First, public Rest... {
public:
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = find(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    com_object() = default;
    virtual ~com_object() = default;

    virtual void* base_interface(REFIID) noexcept { return nullptr; }

private:
    void* find(REFIID iid) noexcept {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(First)) return static_cast<First*>(this);
        void* found = nullptr;
        ((found = found ? found : (iid == __uuidof(Rest) ? static_cast<Rest*>(this) : nullptr)), ...);
        return found ? found : base_interface(iid);
    }

    std::atomic<ULONG> references_{1};
};

// A new object of ours, held by its first reference; empty when memory ran out.
template <typename Object, typename Interface, typename... Args>
com_ptr<Interface> make_com(Args&&... args) {
    Object* object = new (std::nothrow) Object(std::forward<Args>(args)...);
    return com_ptr<Interface>::adopt(object);
}

}  // namespace kit
