#include "shell/mode_setting.h"

#include <windows.h>

#include <cstdint>

program_mode read_mode_setting(const std::string& key_path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return program_mode::classic;
    std::uint32_t data = 0;
    DWORD type = 0;
    DWORD size = sizeof data;
    const LONG status =
        RegQueryValueExA(key, "ModernMode", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    const bool modern = status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data && data == 1;
    return modern ? program_mode::modern : program_mode::classic;
}
