/*
 * Chooses classic or modern mode at start-up: the command-line flag is tried first, then a
 * registry value, and whatever cannot be read as a clear 0 means modern.
 */
#include "shell/mode_setting.h"

#include <windows.h>

#include <cstdint>

program_mode read_mode_setting(const std::string& key_path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return program_mode::modern;
    std::uint32_t data = 1;
    DWORD type = 0;
    DWORD size = sizeof data;
    const LONG status = RegQueryValueExA(key, "ModernMode", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    // Type and size are checked as well, so a string or a shorter value does not pass for 0.
    const bool classic = status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data && data == 0;
    return classic ? program_mode::classic : program_mode::modern;
}

program_mode drives_program_mode(std::vector<std::string> arguments, const std::string& key_path) {
    if (take_mode_flag(arguments) == program_mode::classic) return program_mode::classic;
    return read_mode_setting(key_path);
}
