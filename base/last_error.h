// The last-error value and its text: GetLastError and FormatMessageA on Windows,
// a per-thread value and a table of the codes the program meets elsewhere.
#pragma once
#include <cstdint>
#include <string>

namespace win32 {

inline constexpr std::uint32_t error_file_not_found = 2;
inline constexpr std::uint32_t error_path_not_found = 3;
inline constexpr std::uint32_t error_access_denied = 5;
inline constexpr std::uint32_t error_invalid_handle = 6;
inline constexpr std::uint32_t error_not_enough_memory = 8;
inline constexpr std::uint32_t error_read_fault = 30;
inline constexpr std::uint32_t error_handle_eof = 38;
inline constexpr std::uint32_t error_file_exists = 80;
inline constexpr std::uint32_t error_invalid_parameter = 87;
inline constexpr std::uint32_t error_disk_full = 112;
inline constexpr std::uint32_t error_insufficient_buffer = 122;
inline constexpr std::uint32_t error_invalid_name = 123;
inline constexpr std::uint32_t error_negative_seek = 131;
inline constexpr std::uint32_t error_dir_not_empty = 145;
inline constexpr std::uint32_t error_already_exists = 183;
inline constexpr std::uint32_t error_filename_exced_range = 206;
inline constexpr std::uint32_t error_disk_corrupt = 1393;

std::uint32_t last_error() noexcept;
void set_last_error(std::uint32_t code) noexcept;

// The system's description of a code, unchanged ("...\r\n"), or "Unknown error\n".
std::string system_error_text(std::uint32_t code);

#ifndef _WIN32
// Sets the last-error value from errno, mapped to the Win32 code callers test.
void set_last_error_from_errno(int err) noexcept;
std::uint32_t code_from_errno(int err) noexcept;
#endif

}  // namespace win32
