// page_aligned_buffer: a transfer buffer for uncached file reads that starts on a page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

// The kernel copies file data into a page-aligned buffer several times faster
// than into one a heap header away from the page start.
class page_aligned_buffer {
public:
    explicit page_aligned_buffer(std::size_t size)
        : data_(static_cast<std::uint8_t*>(::operator new(size, alignment))) {}
    ~page_aligned_buffer() { ::operator delete(data_, alignment); }
    page_aligned_buffer(const page_aligned_buffer&) = delete;
    page_aligned_buffer& operator=(const page_aligned_buffer&) = delete;

    std::uint8_t* data() const noexcept { return data_; }

private:
    static constexpr std::align_val_t alignment{4096};
    std::uint8_t* data_;
};
