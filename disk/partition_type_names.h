// partition_type_names: the names of partition types.
#pragma once
#include <cstdint>

struct partition_type_name {
    std::uint32_t type;
    const char* name;
};

// Ends with the row of type 0xFFFF ("Unknown").
extern const partition_type_name partition_type_names[13];

// The first row of that type, or the closing "Unknown" row.
const char* partition_type_name_of(std::uint32_t type) noexcept;
