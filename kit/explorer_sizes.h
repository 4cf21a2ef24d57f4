// explorer_sizes: byte counts as Explorer writes them, in the user's number format.
#pragma once
#include <cstdint>
#include <string>

// The Size column of Explorer's details: kilobytes rounded up, with thousands
// separators ("1,090 KB").
std::wstring kilobyte_size_text(std::uint64_t bytes);
// Explorer's short form: three figures in the largest unit that fits ("1.06 MB",
// "950 bytes").
std::wstring short_size_text(std::uint64_t bytes);
// Every byte, with thousands separators: "1,116,160 bytes".
std::wstring byte_count_text(std::uint64_t bytes);
// A count with thousands separators: "25,269".
std::wstring count_text(std::uint64_t count);
