/*
 * Pairs a message with a system error code; the code's text is looked up only when the full text
 * is first asked for.
 */
#include "base/win32_error.h"

#include "base/last_error.h"

namespace win32 {

win32_error::win32_error(const std::string& message) : std::runtime_error(message), code_(last_error()) {}

win32_error::win32_error(const std::string& message, std::uint32_t code) : std::runtime_error(message), code_(code) {}

const char* win32_error::what() const noexcept {
    if (full_text_.empty()) {
        try {
            full_text_ = std::string(std::runtime_error::what()) + ", because: " + system_error_text(code_);
        } catch (...) {
            // what() must not throw, so the bare message stands in.
            return std::runtime_error::what();
        }
    }
    return full_text_.c_str();
}

}  // namespace win32
