// about_texts: formatting the version line and the mail link's target.
#include "shell/about_texts.h"

#include <cstdio>

// Supplies the version line and builds the mail link's target in a fixed array that is returned by
// value.
std::string version_line() { return FENNROOK_VERSION_LINE; }

void format_mail_link(std::span<char> buffer, const char* name, const char* address, unsigned build) noexcept {
    // An empty buffer has no room even for the terminating zero.
    if (buffer.empty()) return;
    std::snprintf(buffer.data(), buffer.size(), "mailto:%s <%s>?subject=About Fennrook (build %u)", name, address,
                  build);
}

mail_link_text mail_link_target() noexcept {
    mail_link_text text{};
    format_mail_link(text, maker_name, maker_mail_address, build_number);
    return text;
}
