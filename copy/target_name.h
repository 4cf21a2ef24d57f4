// Target names: how the names of a volume become names in the target folder.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Every byte to itself but ':' to '_'.
extern const std::array<std::uint8_t, 256> target_name_table;

// Replaces each byte of the text, in place, by its entry in target_name_table.
void translate_target_name(std::string& text);

// One name component of the volume as one name in the target folder that cannot
// lead anywhere else: '\' and '/' become '_' as ':' does, a name of dots and
// spaces only (".", "..") or an empty one becomes underscores, and a Windows
// device name (CON, NUL, COM1, LPT1.txt, any case) gets '_' after its stem.
std::string target_component_name(std::string_view component);
