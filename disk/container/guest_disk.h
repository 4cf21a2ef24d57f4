// guest_disk: the bytes of a virtual machine's disk, read through its container's
// tables; a host_file to everything above, so partitions and volumes read it as a drive.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "disk/host_file.h"

namespace container {

// Whether threads may read the disk at once. A format that reads through cached
// tables reads one span at a time: a table page found by one read may be dropped
// by another's miss while the first still reads from it.
enum class span_reads { one_at_a_time, at_once };

class guest_disk : public host_file {
public:
    guest_disk(std::uint64_t size, std::string kind, span_reads reads = span_reads::one_at_a_time)
        : size_(size), kind_(std::move(kind)), reads_(reads) {}

    std::uint64_t size() const final { return size_; }
    std::string kind() const final { return kind_; }
    // Splits the read into the spans the format maps one by one. A damaged table met
    // on the way fails the read with the error's code left as the last error.
    bool read_at(std::uint64_t offset, void* buffer, std::uint32_t length, std::uint32_t* got) final;

protected:
    // Fills out with the first bytes at offset (inside the disk), at most length;
    // returns how many, at least one. Throws win32_error on a damaged table.
    virtual std::uint32_t read_span(std::uint64_t offset, std::uint8_t* out, std::uint32_t length) = 0;

private:
    std::uint64_t size_;
    std::string kind_;
    span_reads reads_;
    std::mutex reads_mutex_;
};

// Reads a parent's bytes, or zeros where there is no parent or it ends first
// (a parent may be smaller than its child).
void read_parent_or_zeros(host_file* parent, const std::string& format, std::uint64_t offset, std::uint8_t* out,
                          std::uint32_t length);

// Reads data the tables name: it must be in the file.
void read_data(host_file& file, const std::string& format, std::uint64_t offset, std::uint8_t* out,
               std::uint32_t length);

}  // namespace container
