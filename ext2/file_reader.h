// file_reader: reading an item's content by position, as the copy engine holds its reader.
#pragma once
#include <cstdint>

class file_reader {
public:
    // Copies up to count content bytes from position on; nothing past the end.
    virtual void read(std::uint64_t position, std::uint64_t count, void* destination) = 0;
    virtual bool is_directory() const = 0;

protected:
    ~file_reader() = default;
};
