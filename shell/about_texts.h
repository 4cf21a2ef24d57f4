// about_texts: what the About box says: the build, the version line, the disclaimer and the maker's addresses.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "fennrook_version.h"

inline constexpr unsigned build_number = FENNROOK_BUILD_NUMBER;

inline constexpr const char* maker_name = "Quorvane";
inline constexpr const char* maker_mail_address = "fen@quorvane.test";
// The web link shows the address; the shell needs the scheme to know what opens it.
inline constexpr const char* maker_web_address = "www.quorvane.test";
inline constexpr const char* maker_web_page = "http://www.quorvane.test/";

inline constexpr const char* about_disclaimer =
    "Fennrook only reads ext2 volumes and never writes to a Linux partition. "
    "It is provided \"as is\", without warranty of any kind, express or implied. "
    "Use it at your own risk: its maker is not liable for any loss of data or other "
    "damage that comes from its use.";

// "Fennrook version 1.0 (build 35)".
std::string version_line();

// The mail link's target is made in a buffer of this many characters.
inline constexpr std::size_t mail_link_capacity = 256;
using mail_link_text = std::array<char, mail_link_capacity>;

// Writes "mailto:NAME <ADDRESS>?subject=About Fennrook (build N)" into `buffer`, cut
// short where it does not fit; the buffer always ends in a terminating zero.
void format_mail_link(std::span<char> buffer, const char* name, const char* address, unsigned build) noexcept;

// The mail link's target for this program's maker and build.
mail_link_text mail_link_target() noexcept;
