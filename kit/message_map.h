// kit message maps: ordered tables of message and command handlers.
#pragma once
#include <windows.h>

#include <span>

namespace kit {

// One window message on its way through the maps of a window.
struct message {
    HWND window;
    UINT id;
    WPARAM wparam;
    LPARAM lparam;
    // Set before each handler runs; a handler clears it to let the message go on.
    bool handled = true;
};

// A WM_COMMAND, taken apart.
struct command {
    WORD id;
    WORD code;
    HWND control;
};

inline command command_of(const message& m) noexcept {
    return {LOWORD(m.wparam), HIWORD(m.wparam), reinterpret_cast<HWND>(m.lparam)};
}

// One link in a window's chain of maps: true when it handled the message.
class message_map {
public:
    virtual bool process_message(message& m, LRESULT& result) = 0;

protected:
    ~message_map() = default;
};

template <typename Owner>
struct message_entry {
    UINT id;
    LRESULT (Owner::*handler)(message&);
};

template <typename Owner>
struct command_entry {
    WORD first;
    WORD last;
    void (Owner::*handler)(const command&);
};

// A WM_NOTIFY from one control (its control number) with one notification code.
template <typename Owner>
struct notify_entry {
    UINT_PTR control;
    UINT code;
    LRESULT (Owner::*handler)(NMHDR&);
};

// A WM_CONTEXTMENU over one control (its control number). The point is in screen
// coordinates; (-1, -1) when the menu key or Shift+F10 asked for it.
template <typename Owner>
struct context_menu_entry {
    int control;
    void (Owner::*handler)(HWND window, POINT screen);
};

// Runs the entries for the message in table order until one keeps it handled.
template <typename Owner>
bool dispatch(Owner& owner, std::span<const message_entry<Owner>> table, message& m, LRESULT& result) {
    for (const auto& entry : table) {
        if (entry.id != m.id) continue;
        m.handled = true;
        const LRESULT r = (owner.*entry.handler)(m);
        if (m.handled) {
            result = r;
            return true;
        }
    }
    return false;
}

// Routes a command to the first entry whose range holds it; command handlers return 0.
template <typename Owner>
bool dispatch_command(Owner& owner, std::span<const command_entry<Owner>> table, const command& c) {
    for (const auto& entry : table) {
        if (c.id >= entry.first && c.id <= entry.last) {
            (owner.*entry.handler)(c);
            return true;
        }
    }
    return false;
}

// Hands a notification to the first entry for its control and code; false when none is.
template <typename Owner>
bool dispatch_notify(Owner& owner, std::span<const notify_entry<Owner>> table, NMHDR& header, LRESULT& result) {
    for (const auto& entry : table) {
        if (entry.control == header.idFrom && entry.code == header.code) {
            result = (owner.*entry.handler)(header);
            return true;
        }
    }
    return false;
}

// Hands a WM_CONTEXTMENU to the entry of the control it came from; false when none is.
template <typename Owner>
bool dispatch_context_menu(Owner& owner, std::span<const context_menu_entry<Owner>> table, const message& m) {
    HWND window = reinterpret_cast<HWND>(m.wparam);
    const int control = window ? GetDlgCtrlID(window) : 0;
    const POINT screen{static_cast<short>(LOWORD(m.lparam)), static_cast<short>(HIWORD(m.lparam))};
    for (const auto& entry : table) {
        if (entry.control == control) {
            (owner.*entry.handler)(window, screen);
            return true;
        }
    }
    return false;
}

// A table of member handlers as one link of a chain.
template <typename Owner>
class member_message_map final : public message_map {
public:
    member_message_map(Owner& owner, std::span<const message_entry<Owner>> table) noexcept
        : owner_(owner), table_(table) {}
    bool process_message(message& m, LRESULT& result) override { return dispatch(owner_, table_, m, result); }

private:
    Owner& owner_;
    std::span<const message_entry<Owner>> table_;
};

}  // namespace kit
