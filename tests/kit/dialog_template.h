// dialog_template: reads an extended dialog template of the program's resources, so tests
// can compare numbers, kinds, texts and dialog-unit rectangles with what they must be.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell_test {

struct dialog_item {
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int id = 0;
    std::string class_name;  // the predefined ordinals as their names: "Button", "Edit", "Static", ...
    std::string text;
};

struct dialog_template {
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string caption;
    int point_size = 0;
    std::string typeface;
    std::vector<dialog_item> items;
};

// Nothing when the resource is missing, is not DIALOGEX, or is cut short.
std::optional<dialog_template> load_dialog_template(UINT id);

}  // namespace shell_test
