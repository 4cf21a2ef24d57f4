// win32::win32_error: a failed operating-system call or read, with the system's
// own text: a runtime error, as the container errors it carries are.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace win32 {

class win32_error : public std::runtime_error {
public:
    // Reads the last-error value now: the code is the one current when the error is made.
    explicit win32_error(const std::string& message);
    // For a failure whose code was read already, before other calls could change it.
    win32_error(const std::string& message, std::uint32_t code);
    ~win32_error() override = default;

    // The message, ", because: " and the system's description of the code; composed once.
    const char* what() const noexcept override;

    std::uint32_t code() const noexcept { return code_; }
    // The message alone, without the system's part.
    const char* message() const noexcept { return std::runtime_error::what(); }

private:
    std::uint32_t code_;
    mutable std::string full_text_;
};

}  // namespace win32
