// volume_file: a file of a mounted volume opened for reads at any position.
#pragma once
#include <cstdint>

// A run of bytes [start, end).
struct byte_run {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    friend constexpr bool operator==(const byte_run&, const byte_run&) = default;
};

class volume_file {
public:
    virtual ~volume_file() = default;

    virtual std::uint64_t size() const noexcept = 0;

    // Copies count bytes from position on into destination; holes read as zeros.
    // Several threads may read at once. Throws ext2fs::ext2fs_error (or the file
    // system's error of that family) for damage or a failed device read.
    virtual void read_at(std::uint64_t position, std::uint64_t count, void* destination) = 0;

    // Whether any byte of the file may be a hole; false lets a copy skip the
    // look for them.
    virtual bool may_have_holes() const = 0;

    // The first hole of at least min_bytes that starts at or after position and
    // before start_limit (the last one may end at the size); {start_limit,
    // start_limit} when there is none. Throws as read_at.
    virtual byte_run next_hole(std::uint64_t position, std::uint64_t start_limit, std::uint64_t min_bytes) = 0;
};
