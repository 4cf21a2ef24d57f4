// kit global_memory: a movable global block (HGLOBAL), the form clipboard and
// drag formats travel in; freed unless handed on, and locked by a scope.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace kit {

class global_memory {
public:
    global_memory() noexcept = default;
    // A zeroed block of `size` bytes; empty when there is no memory for it.
    explicit global_memory(std::size_t size) noexcept : block_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)) {}
    ~global_memory() {
        if (block_) GlobalFree(block_);
    }
    global_memory(const global_memory&) = delete;
    global_memory& operator=(const global_memory&) = delete;
    global_memory(global_memory&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    global_memory& operator=(global_memory&& other) noexcept {
        if (this != &other) {
            if (block_) GlobalFree(block_);
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }

    // A block that holds a copy of these bytes.
    static global_memory copy_of(const void* data, std::size_t size) noexcept {
        global_memory block(size);
        if (void* p = block.block_ ? GlobalLock(block.block_) : nullptr) {
            std::memcpy(p, data, size);
            GlobalUnlock(block.block_);
        } else {
            block = global_memory();
        }
        return block;
    }

    HGLOBAL get() const noexcept { return block_; }
    explicit operator bool() const noexcept { return block_ != nullptr; }
    // The caller (a STGMEDIUM handed out) frees it from now on.
    HGLOBAL release() noexcept { return std::exchange(block_, nullptr); }

private:
    HGLOBAL block_ = nullptr;
};

// The bytes of a global block for one scope.
class global_lock {
public:
    explicit global_lock(HGLOBAL block) noexcept
        : block_(block), data_(block ? GlobalLock(block) : nullptr), size_(data_ ? GlobalSize(block) : 0) {}
    ~global_lock() {
        if (data_) GlobalUnlock(block_);
    }
    global_lock(const global_lock&) = delete;
    global_lock& operator=(const global_lock&) = delete;

    void* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

private:
    HGLOBAL block_;
    void* data_;
    std::size_t size_;
};

// A STGMEDIUM that a GetData call filled, released when it goes.
class storage_medium {
public:
    storage_medium() noexcept = default;
    ~storage_medium() { reset(); }
    storage_medium(const storage_medium&) = delete;
    storage_medium& operator=(const storage_medium&) = delete;

    STGMEDIUM* put() noexcept {
        reset();
        return &medium_;
    }
    const STGMEDIUM& get() const noexcept { return medium_; }
    void reset() noexcept {
        if (medium_.tymed != TYMED_NULL) ReleaseStgMedium(&medium_);
        medium_ = STGMEDIUM{};
    }

private:
    STGMEDIUM medium_{};
};

}  // namespace kit
