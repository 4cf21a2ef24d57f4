// app_settings against the registry: first-run defaults, where each of the 21 values
// lives, the 4-byte read rule, flags that only 1 makes true, and the values written back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shell/app_settings.h"
#include "shell/mode_setting.h"
#include "shell/modern_settings.h"
#include "tests/shell/shell_test_support.h"

namespace {

// One registry value and the field it fills. Each entry sets either `number` or `flag` and leaves
// the other null, and the tests choose between them by testing `flag`, so an entry with both or
// neither would be handled wrongly. `number` is a function returning a reference because a single
// array element, such as one column width, cannot be named by a pointer to member; the reference
// lets the tests both read and change it.
struct value_place {
    const char* subkey;
    std::string name;
    std::function<std::int32_t&(app_settings&)> number;  // for the numbers
    bool app_settings::*flag;                            // for the flags
};

// The order matters to the tests that derive a number from an entry's index. The five single
// values take 0 to 4, then the widths alternate: file width i lands at 5 + 2i and partition width
// i at 6 + 2i, so the last, partition width 7, is at 20 and the total is 5 + 16 = 21.
std::vector<value_place> all_values() {
    std::vector<value_place> v = {
        {"", "show_tool_bar", nullptr, &app_settings::show_tool_bar},
        {"", "show_status_bar", nullptr, &app_settings::show_status_bar},
        {"", "view_type", [](app_settings& s) -> std::int32_t& { return s.view_type; }, nullptr},
        {"left_view", "left_width", [](app_settings& s) -> std::int32_t& { return s.left_width; }, nullptr},
        {"right_view", "auto_arrange_icons", nullptr, &app_settings::auto_arrange_icons},
    };
    for (int i = 0; i < 8; ++i) {
        // `i` is captured by value because the functions are called after the loop has ended; a
        // reference to it would dangle.
        v.push_back({"right_view", "file_widths_" + std::to_string(i),
                     [i](app_settings& s) -> std::int32_t& { return s.file_widths[i]; }, nullptr});
        v.push_back({"right_view", "parts_widths_" + std::to_string(i),
                     [i](app_settings& s) -> std::int32_t& { return s.parts_widths[i]; }, nullptr});
    }
    return v;
}

TEST(settings, first_run_gives_the_defaults_and_writes_all_21_values) {
    shell_test::scratch_key key("settings_first_run");
    ASSERT_FALSE(key.exists());
    {
        // The inner block ends the object's life: its destructor writes the values, so the
        // registry can be checked for them only after the closing brace.
        app_settings settings(key.path());
        EXPECT_TRUE(settings.show_tool_bar);
        EXPECT_TRUE(settings.show_status_bar);
        EXPECT_EQ(settings.view_type, 0);
        EXPECT_EQ(settings.left_width, 200);
        EXPECT_TRUE(settings.auto_arrange_icons);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(settings.file_widths[i], 100);
            EXPECT_EQ(settings.parts_widths[i], 100);
        }
        EXPECT_TRUE(key.exists("left_view")) << "the keys are made at start-up";
        EXPECT_TRUE(key.exists("right_view"));
    }
    const auto values = all_values();
    // Guards the loop below, which could otherwise pass with a value left out of the table.
    ASSERT_EQ(values.size(), 21u);
    for (const value_place& v : values) {
        SCOPED_TRACE(std::string(v.subkey) + "\\" + v.name);
        EXPECT_EQ(key.type_of(v.subkey, v.name), static_cast<DWORD>(REG_DWORD));
        // The same defaults as checked on the object above, now as stored: flags 1, the view 0,
        // the left width 200 and the column widths 100.
        const DWORD expected = v.flag ? 1 : v.name == "view_type" ? 0 : v.name == "left_width" ? 200 : 100;
        EXPECT_EQ(key.dword(v.subkey, v.name), expected);
    }
}

TEST(settings, every_value_is_read_from_and_written_to_its_own_place) {
    shell_test::scratch_key key("settings_places");
    // Numbers get 1000 plus their index, so left_width at index 3 is stored as 1003. Flags get the
    // index's parity: those at 0, 1 and 4 start as 0, 1 and 0. Widths wider than the screen are
    // cut when read, so the reading half needs a screen at least 1020 pixels wide.
    const auto values = all_values();
    // A distinct number per value, so a value read from or written to another place shows.
    for (std::size_t i = 0; i < values.size(); ++i)
        key.set_dword(values[i].subkey, values[i].name, values[i].flag ? (i % 2) : 1000 + static_cast<DWORD>(i));
    {
        app_settings settings(key.path());
        for (std::size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(values[i].name);
            if (values[i].flag) {
                EXPECT_EQ(settings.*values[i].flag, i % 2 == 1);
                // Each value is changed after its check, so the registry comparison below cannot
                // pass merely because the old contents were left alone.
                settings.*values[i].flag = !(settings.*values[i].flag);
            } else {
                EXPECT_EQ(values[i].number(settings), 1000 + static_cast<std::int32_t>(i));
                values[i].number(settings) = 2000 + static_cast<std::int32_t>(i);
            }
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].name);
        // A flag stored as 1 was flipped and must now be 0, and the reverse; left_width, read as
        // 1003, must now be 2003.
        EXPECT_EQ(key.dword(values[i].subkey, values[i].name),
                  values[i].flag ? (i % 2 == 1 ? 0u : 1u) : 2000 + static_cast<DWORD>(i));
    }
}

// One stored value, what the settings object should make of it, and what should be in the registry
// once that object is gone. `field` and `read_as` are 64-bit so that flags, ordinary numbers and
// -1 can share one comparison; `written_back` is the unsigned form, 0xFFFFFFFF for -1.
struct read_case {
    const char* name;
    const char* subkey;
    const char* value;
    DWORD type;
    std::vector<std::uint8_t> data;  // empty: the value is missing
    std::function<std::int64_t(const app_settings&)> field;
    std::int64_t read_as;
    DWORD written_back;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `read_case`; without it a failing case would be printed as raw bytes.
void PrintTo(const read_case& c, std::ostream* os) { *os << c.name; }

// Lowest byte first, as a REG_DWORD is stored on Windows: 321 is 0x141 and becomes 41 01 00 00.
std::vector<std::uint8_t> dword_bytes(DWORD v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

auto tool_bar = [](const app_settings& s) -> std::int64_t { return s.show_tool_bar; };
auto status_bar = [](const app_settings& s) -> std::int64_t { return s.show_status_bar; };
auto arrange = [](const app_settings& s) -> std::int64_t { return s.auto_arrange_icons; };
auto view = [](const app_settings& s) -> std::int64_t { return s.view_type; };
auto left = [](const app_settings& s) -> std::int64_t { return s.left_width; };
auto file_width_2 = [](const app_settings& s) -> std::int64_t { return s.file_widths[2]; };
auto file_width_7 = [](const app_settings& s) -> std::int64_t { return s.file_widths[7]; };

// The odd sizes are chosen so that a partial read would show. Eight zero bytes must give true, the
// default, where taking the first four would give false; a QWORD of 3 must give 0, not 3. Two
// bytes do succeed: 2C 01 is 0x012C, or 300, with the upper half zero.
const read_case read_cases[] = {
    {"tool_bar_1_is_true", "", "show_tool_bar", REG_DWORD, dword_bytes(1), tool_bar, 1, 1},
    {"tool_bar_2_is_false_and_written_as_0", "", "show_tool_bar", REG_DWORD, dword_bytes(2), tool_bar, 0, 0},
    {"tool_bar_0_is_false", "", "show_tool_bar", REG_DWORD, dword_bytes(0), tool_bar, 0, 0},
    {"missing_status_bar_is_true", "", "show_status_bar", REG_DWORD, {}, status_bar, 1, 1},
    {"status_bar_of_8_bytes_fails_and_is_true",
     "",
     "show_status_bar",
     REG_QWORD,
     {0, 0, 0, 0, 0, 0, 0, 0},
     status_bar,
     1,
     1},
    {"auto_arrange_0_is_false", "right_view", "auto_arrange_icons", REG_DWORD, dword_bytes(0), arrange, 0, 0},
    {"view_type_7_is_kept", "", "view_type", REG_DWORD, dword_bytes(7), view, 7, 7},
    {"view_type_of_8_bytes_fails_and_is_0", "", "view_type", REG_QWORD, {3, 0, 0, 0, 0, 0, 0, 0}, view, 0, 0},
    {"left_width_5_is_read_as_5", "left_view", "left_width", REG_DWORD, dword_bytes(5), left, 5, 5},
    {"type_is_not_checked", "left_view", "left_width", REG_BINARY, dword_bytes(321), left, 321, 321},
    {"two_bytes_fill_the_low_half", "left_view", "left_width", REG_BINARY, {0x2C, 0x01}, left, 300, 300},
    {"missing_left_width_is_200", "left_view", "left_width", REG_DWORD, {}, left, 200, 200},
    {"file_width_2_of_150", "right_view", "file_widths_2", REG_DWORD, dword_bytes(150), file_width_2, 150, 150},
    {"width_minus_1_stays", "right_view", "file_widths_7", REG_DWORD, dword_bytes(0xFFFFFFFF), file_width_7, -1,
     0xFFFFFFFF},
};

class settings_reading : public ::testing::TestWithParam<read_case> {};

TEST_P(settings_reading, value_is_read_by_the_rule_and_written_back_as_a_dword) {
    const read_case& c = GetParam();
    shell_test::scratch_key key(std::string("settings_") + c.name);
    // Empty data writes nothing, so the type in such a case is unused and the default is what gets
    // tested.
    if (!c.data.empty()) key.set_raw(c.subkey, c.value, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    {
        app_settings settings(key.path());
        EXPECT_EQ(c.field(settings), c.read_as);
        if (std::string(c.value) == "file_widths_2") {
            EXPECT_EQ(settings.parts_widths[2], 100) << "the partition list's widths are another value";
        }
    }
    // Holds for the cases stored as REG_BINARY or REG_QWORD too: writing back replaces the type
    // along with the data.
    EXPECT_EQ(key.type_of(c.subkey, c.value), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(key.dword(c.subkey, c.value), c.written_back);
}

// The case name also becomes the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(rule, settings_reading, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Values no window could have, as a hostile or damaged registry gives them: cut to
// the screen when read, and written back so; modern mode also brings an unknown
// view type back to the first view.
TEST(settings, widths_past_every_screen_are_cut_to_it_and_written_back_so) {
    shell_test::scratch_key key("settings_out_of_range");
    key.set_dword("left_view", "left_width", 0x7FFFFFFF);
    key.set_dword("right_view", "file_widths_0", 0x40000000);
    // As a signed number this is -256, which is raised to 0, while the -1 stored next is let
    // through unchanged.
    key.set_dword("right_view", "parts_widths_3", 0xFFFFFF00);
    key.set_dword("right_view", "file_widths_1", 0xFFFFFFFF);
    key.set_dword("", "view_type", 0x80000000);
    const std::int32_t screen = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN));
    // With a screen wider than 200, a left width equal to the screen cannot be mistaken for the
    // default.
    ASSERT_GT(screen, 200);
    {
        app_settings settings(key.path());
        EXPECT_EQ(settings.left_width, screen);
        EXPECT_EQ(settings.file_widths[0], screen);
        EXPECT_EQ(settings.parts_widths[3], 0);
        EXPECT_EQ(settings.file_widths[1], -1) << "the control's own width stays";
        EXPECT_EQ(settings.view_type, static_cast<std::int32_t>(0x80000000)) << "classic keeps the number it read";
        // Changes the loaded object in place, which is why the destructor then stores 0 instead of
        // the number that was read.
        settings.use_modern_ranges();
        EXPECT_EQ(settings.view_type, 0);
    }
    EXPECT_EQ(key.dword("left_view", "left_width"), static_cast<DWORD>(screen));
    EXPECT_EQ(key.dword("right_view", "file_widths_0"), static_cast<DWORD>(screen));
    EXPECT_EQ(key.dword("right_view", "parts_widths_3"), 0u);
    EXPECT_EQ(key.dword("", "view_type"), 0u);
    for (DWORD view = 0; view <= 3; ++view) {
        key.set_dword("", "view_type", view);
        // Destroyed at the end of each pass, so its write comes before the next `set_dword` and
        // cannot overwrite the next value under test.
        app_settings settings(key.path());
        settings.use_modern_ranges();
        EXPECT_EQ(settings.view_type, static_cast<std::int32_t>(view));
    }
}

// Reads by length, so embedded NULs survive and an empty value stays distinct from an absent one.
// A value of another type, or one longer than the buffer, also comes back as "<missing>".
std::string binary_value(const std::string& key, const char* name) {
    char data[256] = {};
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_BINARY, nullptr, data, &size) != ERROR_SUCCESS)
        return "<missing>";
    return std::string(data, size);
}

// The last folder is shown again only when it reads as a folder the tree could
// have named; anything else is forgotten, and written back empty.
TEST(modern_settings, a_last_folder_the_tree_could_not_have_named_is_forgotten) {
    // `stored` goes into the registry, and `kept` is expected both in memory and after writing
    // back. The NUL case passes its length, 10, because a plain literal would be cut at the NUL to
    // "data/e".
    const struct {
        const char* name;
        std::string stored;
        std::string kept;
    } cases[] = {
        {"a_folder", "Harddisk0_Partition1/etc/", "Harddisk0_Partition1/etc/"},
        {"a_partition", "data/", "data/"},
        {"my_computer", "", ""},
        {"no_closing_slash", "data/etc", ""},
        {"an_empty_name", "data//etc/", ""},
        {"from_the_top", "/etc/", ""},
        {"dot_dot", "data/../../", ""},
        {"dot", "data/./", ""},
        {"a_nul", std::string("data/e\0tc/", 10), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell_test::scratch_key key(std::string("modern_last_folder_") + c.name);
        key.set_raw("Modern", "last_folder", REG_BINARY, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        {
            modern_settings settings(key.path());
            EXPECT_EQ(settings.views.last_folder, c.kept);
        }
        EXPECT_EQ(binary_value(key.path() + "\\Modern", "last_folder"), c.kept);
    }
}

// Copies are marked as from another computer unless the value is a DWORD of 0.
TEST(modern_settings, only_a_mark_copies_of_0_leaves_copies_unmarked) {
    shell_test::scratch_key key("modern_mark_copies");
    {
        modern_settings settings(key.path());
        EXPECT_TRUE(settings.views.mark_copies);
    }
    EXPECT_EQ(key.dword("Modern", "mark_copies"), 1u);
    // 7 shows that any non-zero number counts as true here, unlike the flags of `app_settings`,
    // where 2 reads as false.
    for (const DWORD value : {0u, 1u, 7u}) {
        key.set_dword("Modern", "mark_copies", value);
        modern_settings settings(key.path());
        EXPECT_EQ(settings.views.mark_copies, value != 0) << value;
    }
}

// fennrook.exe is modern unless "--classic" comes first or ModernMode is a REG_DWORD of 0;
// the switch is read, never written.
TEST(mode_setting, only_a_leading_classic_flag_or_a_dword_of_0_makes_classic) {
    // Type 0 marks a case that stores nothing. The string and the two zero bytes must stay modern,
    // so here the type counts, whereas `app_settings` accepts a REG_BINARY number. The flag beats
    // a stored 1 when it comes first and is ignored in second place.
    const struct {
        const char* name;
        DWORD type;  // 0: no value
        std::vector<BYTE> data;
        std::vector<std::string> arguments;
        program_mode expected;
    } cases[] = {
        {"no_value", 0, {}, {}, program_mode::modern},
        {"dword_0", REG_DWORD, dword_bytes(0), {}, program_mode::classic},
        {"dword_1", REG_DWORD, dword_bytes(1), {}, program_mode::modern},
        {"dword_2", REG_DWORD, dword_bytes(2), {}, program_mode::modern},
        {"string_0", REG_SZ, {'0', 0}, {}, program_mode::modern},
        {"two_bytes_of_0", REG_BINARY, {0, 0}, {}, program_mode::modern},
        {"classic_flag", REG_DWORD, dword_bytes(1), {"--classic"}, program_mode::classic},
        {"classic_flag_later", 0, {}, {"x.img", "--classic"}, program_mode::modern},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell_test::scratch_key key(std::string("mode_") + c.name);
        if (c.type != 0) key.set_raw("", "ModernMode", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        EXPECT_EQ(drives_program_mode(c.arguments, key.path()), c.expected);
        if (c.type != 0) {
            EXPECT_EQ(key.type_of("", "ModernMode"), c.type) << "the switch is never written";
        } else {
            EXPECT_EQ(key.type_of("", "ModernMode"), std::nullopt) << "the switch is never written";
        }
    }
    shell_test::scratch_key absent("mode_absent_key");
    // A key that was never made must give the default as well, not an error.
    EXPECT_EQ(read_mode_setting(absent.path() + "\\none"), program_mode::modern);
}

}  // namespace
