// The ModernMode switch of fennrook.exe: a REG_DWORD beside the settings, read once
// at start-up and never written, so the saved settings keep their own values only.
#pragma once
#include <string>
#include <vector>

#include "base/program_mode.h"

// Classic when the value under HKEY_CURRENT_USER\key_path is a REG_DWORD of 0;
// modern otherwise, also when the key or the value is missing.
program_mode read_mode_setting(const std::string& key_path);

// fennrook.exe's mode: classic when its arguments start with "--classic", else
// what the switch under key_path says.
program_mode drives_program_mode(std::vector<std::string> arguments, const std::string& key_path);
