// Target names: how the names of a volume become names in the target folder.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8_text.h"

// Every byte to itself but ':' to '_'.
extern const std::array<std::uint8_t, 256> target_name_table;

// Modern mode: every byte to itself but those Windows refuses in a name, the
// control characters 0x00 to 0x1F and < > : " / \ | ? *, each to '_'.
extern const std::array<std::uint8_t, 256> modern_name_table;

// Replaces each byte of the text, in place, by its entry in target_name_table.
void translate_target_name(std::string& text);

// One name component of the volume as one name in the target folder that cannot
// lead anywhere else: '\' and '/' become '_' as ':' does, a name of dots and
// spaces only (".", "..") or an empty one becomes underscores, and a Windows
// device name (CON, NUL, COM1, LPT1.txt, any case) gets '_' after its stem.
// The bytes stay in their encoding.
std::string target_component_name(std::string_view component);
// As target_component_name, for the wide calls of a modern copy: every byte
// mapped by modern_name_table instead, trailing dots and spaces turned into '_'
// (Windows would drop them), and the superscript ports (COM¹) known in UTF-8 too.
std::string modern_component_name(std::string_view component);

// The k-th distinct form of a name (k from 2): "index (2).html" for a file,
// the number before the last extension unless the dot leads the name;
// "docs (2)" for a directory.
std::string distinct_name(std::string_view name, unsigned k, bool directory);

// A folder the user gave, taken component by component (split at '\' and '/',
// which stay where they are) as utf8_name takes a name.
std::string utf8_folder(const std::string& folder, const ansi_reader& utf8_of_ansi);
