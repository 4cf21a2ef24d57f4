// lvm_error: LVM2 structures that cannot be read, and what cannot be read of
// them; the message says which and where.
#pragma once
#include <stdexcept>
#include <string>

class lvm_error : public std::runtime_error {
public:
    explicit lvm_error(const std::string& message) : std::runtime_error(message) {}
};
