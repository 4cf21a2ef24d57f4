/*
 * Turns key files into secrets in memory and builds the callback that tries them on a locked
 * volume. read_key_file loads one file, cutting a passphrase at its first line end. The caller
 * gathers the results in a vector that console_unlocker's callback holds by reference, so the
 * vector must outlive the callback. The console is asked for a passphrase only while that vector
 * is empty.
 */
#include "cli/luks_keys.h"

#include <memory>

#include "disk/host_file.h"
#include "disk/luks/luks_error.h"
#include "disk/luks/volume_key.h"

namespace {

// cryptsetup's own limit on a key file.
constexpr std::uint64_t largest_key_file = 8u << 20;

}  // namespace

std::optional<secure_bytes> read_key_file(const key_file_argument& file, std::string& problem) {
    const char* what = file.kind == key_file_kind::passphrase ? "passphrase file" : "key file";
    const auto opened = host_file::open_read(file.path);
    if (!opened) {
        problem = std::string("cannot read ") + what + " '" + file.path + "'";
        return std::nullopt;
    }
    const std::uint64_t size = opened->size();
    // Checked before the buffer is allocated; the limit also keeps the 32-bit cast of the size
    // below lossless.
    if (size > largest_key_file) {
        problem = std::string(what) + " '" + file.path + "' is larger than 8 MiB";
        return std::nullopt;
    }
    secure_bytes bytes(static_cast<std::size_t>(size));
    std::uint32_t got = 0;
    // An empty file skips the read and gives an empty secret, not a failure; a short read counts
    // as one.
    if (size && (!opened->read_at(0, bytes.data(), static_cast<std::uint32_t>(size), &got) || got != size)) {
        problem = std::string("cannot read ") + what + " '" + file.path + "'";
        return std::nullopt;
    }
    if (file.kind == key_file_kind::passphrase) {
        // "abc\r\nxyz" stops at 4, steps back to 3 and leaves "abc"; without a line feed every
        // byte stays, a final CR included.
        std::size_t end = 0;
        while (end < bytes.size() && bytes.data()[end] != '\n') ++end;
        // A line written on Windows ends in CR LF; neither is typed.
        if (end < bytes.size() && end > 0 && bytes.data()[end - 1] == '\r') --end;
        bytes.shrink(end);
    }
    return bytes;
}

luks_unlocker console_unlocker(const std::vector<secure_bytes>& keys, unlock_console console) {
    return [&keys, console](const luks_unlock_request& request) -> std::optional<secure_bytes> {
        const std::string version = luks_version_name(request.header.version);
        try {
            for (const secure_bytes& key : keys)
                if (auto opened = open_volume_key(request.header, request.device, key)) return opened;
            if (keys.empty()) {
                const auto typed = console.ask("Passphrase for " + request.volume_name + " (" + version + "): ");
                if (!typed) return std::nullopt;
                if (auto opened = open_volume_key(request.header, request.device, *typed)) return opened;
            }
        } catch (const luks_error& e) {
            // An error ends the tries for this volume: the keys after it are not tried.
            console.report(request.volume_name + ": " + e.what());
            return std::nullopt;
        }
        console.report(request.volume_name + ": no key slot opens with this passphrase");
        return std::nullopt;
    };
}
