// luks_error: a LUKS header or keyslot that cannot be read, or a volume whose
// kind is not read; the message says which and where.
#pragma once
#include <stdexcept>
#include <string>

class luks_error : public std::runtime_error {
public:
    explicit luks_error(const std::string& message) : std::runtime_error(message) {}
};
