// luks_keys: the keys the console tool is given for LUKS volumes
// (--passphrase-file, --key-file), read into secure memory, and the unlocker
// that tries them on each locked volume or asks at the terminal.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disk/luks/luks_unlocker.h"
#include "disk/luks/secure_bytes.h"

enum class key_file_kind {
    passphrase,  // its first line, without the line end, as if typed
    whole,       // every byte, as cryptsetup's --key-file
};

struct key_file_argument {
    key_file_kind kind = key_file_kind::passphrase;
    std::string path;
};

// The secret a file gives; none, with the reason in problem, when it cannot be read.
std::optional<secure_bytes> read_key_file(const key_file_argument& file, std::string& problem);

// How the unlocker talks to the user: a message (the tool exits 1 after it),
// and a passphrase typed with echo off (none without a terminal).
struct unlock_console {
    std::function<void(const std::string& text)> report;
    std::function<std::optional<secure_bytes>(const std::string& prompt)> ask;
};

// Tries every key on each volume, in order; with none, asks once per volume.
luks_unlocker console_unlocker(const std::vector<secure_bytes>& keys, unlock_console console);
