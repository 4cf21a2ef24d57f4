// Byte counts as the views show them: list sizes, partition sizes, status-bar totals.
#pragma once
#include <cstdint>
#include <string>

// Below 1024 bare bytes, below 2^30 kilobytes rounded up, from there megabytes
// rounded down. Sizes of 4 GiB and more come from modern volumes only.
std::string size_text(std::uint64_t bytes);

// Whole mebibytes, rounded down: "8192 MB".
std::string megabyte_text(std::uint64_t bytes);

// Kilobytes with one truncated decimal, always after a comma: "5242880,6 KB".
std::string kilobyte_total_text(std::uint64_t bytes);
