// kit ui_update_table: the enabled and checked states of the commands shown in menus
// and on toolbars, for a table of commands that its owner gives.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "kit/message_map.h"

namespace kit {

enum class check_state { unchecked = 0, checked = 1, indeterminate = 2 };

// One command of the table and the kinds of target whose state follows it.
struct update_entry {
    WORD command;
    std::uint16_t targets;
};

class ui_update_table final : public message_map {
public:
    // Kinds of target; an entry's word carries them while a change waits for that kind.
    static constexpr std::uint16_t menu_popup_target = 0x0001;
    static constexpr std::uint16_t toolbar_target = 0x0008;
    static constexpr std::uint16_t child_window_target = 0x0010;

    static constexpr std::uint16_t disabled_bit = 0x0100;
    static constexpr std::uint16_t checked_bit = 0x0200;
    static constexpr std::uint16_t indeterminate_bit = 0x0400;
    static constexpr std::uint16_t pressed_bit = 0x0800;
    static constexpr std::uint16_t default_bit = 0x1000;
    static constexpr std::uint16_t text_bit = 0x2000;

    explicit ui_update_table(std::span<const update_entry> entries);

    void add_target(HWND window, std::uint16_t kind);

    // Commands outside the table are ignored.
    void set_enabled(WORD command, bool enabled);
    void set_check(WORD command, check_state check);

    // The state word of a command; 0 for one outside the table.
    std::uint16_t state_of(WORD command) const noexcept;
    // The target kinds with changes still to apply.
    std::uint16_t pending() const noexcept { return pending_; }

    // Every menu entry found in `popup` (by command) gets its state.
    void apply_to_menu_popup(HMENU popup);
    // The idle step: the toolbar targets get the entries changed since the last time.
    void apply_to_toolbars();

    // WM_INITMENUPOPUP applies the states and lets the message go on.
    bool process_message(message& m, LRESULT& result) override;

private:
    struct entry {
        WORD command;
        std::uint16_t targets;
        std::uint16_t state;
    };
    entry* find(WORD command) noexcept;
    void change(entry& e, std::uint16_t new_state) noexcept;

    std::vector<entry> entries_;
    std::uint16_t pending_ = 0;
    std::vector<std::pair<HWND, std::uint16_t>> targets_;
};

}  // namespace kit
