// file_copy_state: the transfer buffer and what is cleaned up when a run ends.
#include "copy/file_copy_state.h"

#include <new>

#include "disk/last_error.h"
#include "disk/trace_error.h"

namespace {

constexpr std::align_val_t page_alignment{4096};

transfer_buffer make_transfer_buffer() {
    return transfer_buffer(static_cast<std::uint8_t*>(::operator new[](copy_chunk_size, page_alignment)));
}

}  // namespace

void page_aligned_delete::operator()(std::uint8_t* buffer) const noexcept {
    ::operator delete[](buffer, page_alignment);
}

file_copy_state::file_copy_state(target_file_system& target_files)
    : files(target_files), buffer(make_transfer_buffer()) {}

file_copy_state::~file_copy_state() { end(); }

void file_copy_state::end() {
    reader.reset();
    if (!handle.is_open()) return;
    handle.close();
    if (written < size && !files.delete_file(target_file_path))
        trace_error("Can't delete partial target: ", win32::last_error());
}
