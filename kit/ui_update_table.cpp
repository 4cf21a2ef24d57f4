// kit ui_update_table: the owner's table, its pending marks and the two apply steps.
#include "kit/ui_update_table.h"

#include <commctrl.h>

namespace kit {

namespace {
// Keeps one word per command, with the target kinds still waiting for a change in the low byte and
// the state flags above it. Setters alter the flags and mark the waiting kinds; pending_ gathers
// those marks so that an idle step with no work ends at once. Menus are brought up to date when a
// pop-up is about to open, toolbars when apply_to_toolbars is called.
constexpr std::uint16_t target_bits = 0x00FF;
}  // namespace

ui_update_table::ui_update_table(std::span<const update_entry> entries) {
    // Entries start without marks, so a toolbar keeps the states it was built with until a command
    // changes.
    entries_.reserve(entries.size());
    for (const update_entry& e : entries) entries_.push_back({e.command, e.targets, 0});
}

void ui_update_table::add_target(HWND window, std::uint16_t kind) { targets_.emplace_back(window, kind); }

ui_update_table::entry* ui_update_table::find(WORD command) noexcept {
    for (entry& e : entries_) {
        if (e.command == command) return &e;
    }
    return nullptr;
}

std::uint16_t ui_update_table::state_of(WORD command) const noexcept {
    for (const entry& e : entries_) {
        if (e.command == command) return e.state;
    }
    return 0;
}

void ui_update_table::change(entry& e, std::uint16_t new_state) noexcept {
    // Setting a state the command already has marks nothing. Otherwise, with targets 0x0009,
    // disabling a fresh entry makes its word 0x0109 and adds 0x0009 to pending_.
    if (new_state == (e.state & ~target_bits)) return;
    e.state = static_cast<std::uint16_t>(new_state | (e.state & target_bits) | e.targets);
    pending_ |= e.targets;
}

void ui_update_table::set_enabled(WORD command, bool enabled) {
    entry* e = find(command);
    if (!e) return;
    const std::uint16_t states = e->state & ~target_bits;
    change(*e, static_cast<std::uint16_t>(enabled ? states & ~disabled_bit : states | disabled_bit));
}

void ui_update_table::set_check(WORD command, check_state check) {
    entry* e = find(command);
    if (!e) return;
    // Both check flags are cleared first, so checked and indeterminate are never set together by
    // this call.
    std::uint16_t states = e->state & ~target_bits & ~(checked_bit | indeterminate_bit);
    if (check == check_state::checked)
        states |= checked_bit;
    else if (check == check_state::indeterminate)
        states |= indeterminate_bit;
    change(*e, states);
}

void ui_update_table::apply_to_menu_popup(HMENU popup) {
    for (entry& e : entries_) {
        // Tests the entry's fixed targets, not its waiting marks: each pop-up gets the full state,
        // even if an earlier pop-up has already cleared the mark.
        if (!(e.targets & menu_popup_target)) continue;
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STATE;
        if (e.state & disabled_bit)
            item.fState = MFS_DISABLED | MFS_GRAYED;
        else
            item.fState = MFS_ENABLED;
        item.fState |= (e.state & checked_bit) ? MFS_CHECKED : MFS_UNCHECKED;
        if (e.state & default_bit) item.fState |= MFS_DEFAULT;
        // A command that is not in this pop-up is simply not found.
        SetMenuItemInfoA(popup, e.command, FALSE, &item);
        e.state &= static_cast<std::uint16_t>(~menu_popup_target);
    }
    pending_ &= static_cast<std::uint16_t>(~menu_popup_target);
}

void ui_update_table::apply_to_toolbars() {
    if (!(pending_ & toolbar_target)) return;
    for (const auto& [window, kind] : targets_) {
        if (kind != toolbar_target) continue;
        for (const entry& e : entries_) {
            if (!(e.state & toolbar_target)) continue;
            SendMessageA(window, TB_ENABLEBUTTON, e.command, MAKELPARAM(!(e.state & disabled_bit), 0));
            SendMessageA(window, TB_CHECKBUTTON, e.command, MAKELPARAM((e.state & checked_bit) != 0, 0));
            SendMessageA(window, TB_INDETERMINATE, e.command, MAKELPARAM((e.state & indeterminate_bit) != 0, 0));
            SendMessageA(window, TB_PRESSBUTTON, e.command, MAKELPARAM((e.state & pressed_bit) != 0, 0));
        }
    }
    // Marks are cleared only after the loop over the windows; clearing them inside it would leave
    // a second toolbar without the change.
    for (entry& e : entries_) e.state &= static_cast<std::uint16_t>(~toolbar_target);
    pending_ &= static_cast<std::uint16_t>(~toolbar_target);
}

bool ui_update_table::process_message(message& m, LRESULT&) {
    // This message arrives before the pop-up is shown, with its menu handle in wparam.
    if (m.id == WM_INITMENUPOPUP) apply_to_menu_popup(reinterpret_cast<HMENU>(m.wparam));
    return false;
}

}  // namespace kit
