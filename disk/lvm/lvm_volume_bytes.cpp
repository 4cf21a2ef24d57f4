#include "disk/lvm/lvm_volume_bytes.h"

#include <string>

#include "base/last_error.h"

lvm_volume_bytes::lvm_volume_bytes(device_api& api, std::shared_ptr<const lvm_extent_map> map)
    : api_(api), map_(std::move(map)) {}

lvm_volume_bytes::~lvm_volume_bytes() {
    for (const auto& [drive, handle] : handles_) api_.close_handle(handle);
}

win32::handle_t lvm_volume_bytes::handle_of(std::uint32_t drive) {
    // Held across both the search and the opening, so two threads can't open the same drive twice.
    const std::lock_guard lock(handles_mutex_);
    const auto held = handles_.find(drive);
    if (held != handles_.end()) return held->second;
    const win32::handle_t handle =
        api_.create_file("\\\\.\\PhysicalDrive" + std::to_string(drive),
                         win32::file_share_read | win32::file_share_write | win32::file_share_delete);
    // A failed opening is not remembered, so the next read tries again.
    if (handle != win32::invalid_handle_value) handles_.emplace(drive, handle);
    return handle;
}

bool lvm_volume_bytes::read(std::int64_t signed_offset, void* buffer, std::uint32_t length) {
    if (signed_offset < 0) return false;
    auto offset = static_cast<std::uint64_t>(signed_offset);
    if (offset > map_->size() || length > map_->size() - offset) {
        win32::set_last_error(win32::error_handle_eof);
        return false;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        // One piece per run, or per stripe chunk: as much as lies together.
        const lvm_extent_map::piece piece = map_->locate(offset, length);
        const auto chunk = static_cast<std::uint32_t>(piece.length);
        std::uint32_t got = 0;
        if (piece.bytes) {
            if (!piece.bytes->read(static_cast<std::int64_t>(piece.offset), out, chunk)) return false;
            got = chunk;
        } else {
            const win32::handle_t handle = handle_of(piece.device);
            if (handle == win32::invalid_handle_value) return false;
            if (!api_.read_file_at(handle, static_cast<std::int64_t>(piece.offset), out, chunk, &got)) return false;
        }
        if (got != chunk) {
            win32::set_last_error(win32::error_handle_eof);
            return false;
        }
        out += chunk;
        offset += chunk;
        length -= chunk;
    }
    return true;
}
