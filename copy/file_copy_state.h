// file_copy_state: the file being copied, its target and the transfer buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "copy/target_file.h"
#include "copy/target_file_system.h"
#include "volume/page_aligned_buffer.h"
#include "volume/volume_file.h"

// Each chunk is one read and one write of at most this many bytes.
inline constexpr std::uint32_t copy_chunk_size = 262144;

class file_copy_state {
public:
    explicit file_copy_state(target_file_system& files);
    // Ends the state as end does.
    ~file_copy_state();
    file_copy_state(const file_copy_state&) = delete;
    file_copy_state& operator=(const file_copy_state&) = delete;

    // Releases the reader and closes an open target; a target that was opened
    // and not written completely is deleted. Targets the job did not open stay.
    void end();

    // Written to its end, or given up.
    bool complete() const noexcept { return abandoned || written >= size; }

    target_file_system& files;
    std::string target_file_path;
    std::string source_name;
    std::unique_ptr<volume_file> reader;
    target_file handle;
    page_aligned_buffer buffer{copy_chunk_size};
    std::uint64_t size = 0;
    std::uint64_t read_offset = 0;
    std::uint64_t written = 0;
    std::int64_t mtime = 0;
    // The file's position in the job's list.
    std::size_t position = 0;
    // The file could not be read completely; its target is gone.
    bool abandoned = false;
    // Its target is not made yet: the writer that copies the file makes it.
    bool target_left_to_writer = false;
};
