// about_box: the modal About dialog: version line, disclaimer and two links that open through the shell.
#pragma once
#include <windows.h>

#include <array>

#include "kit/dialog.h"
#include "kit/message_map.h"
#include "kit/subclass.h"
#include "shell/about_links.h"

// What became of each link in this process; a later box shows the links as they were left.
struct about_link_states {
    link_state mail = link_state::unvisited;
    link_state web = link_state::unvisited;
};

class about_box final : public kit::dialog, private kit::subclass_owner {
public:
    // The first box of the process loads the hand cursor; `opener` opens the links.
    // `disclaimer`, when given, stands for the classic one.
    explicit about_box(link_opener opener = open_with_shell, const char* disclaimer = nullptr);
    ~about_box() override;

    // Runs dialog IDD_ABOUT_BOX modally, owned by `owner`; IDOK or IDCANCEL, -1 when it cannot be shown.
    INT_PTR run(HWND owner);

    // The process-wide link states.
    static about_link_states& link_states() noexcept;

    // The process-wide hand over the links; null when none could be had.
    static HCURSOR hand_cursor() noexcept;

protected:
    bool process_message(kit::message& m, LRESULT& result) override;

private:
    LRESULT on_init_dialog(kit::message& m);
    const char* disclaimer_;
    LRESULT on_control_colour(kit::message& m);
    LRESULT on_set_cursor(kit::message& m);
    LRESULT on_command(kit::message& m);
    LRESULT on_destroy(kit::message& m);
    static const std::array<kit::message_entry<about_box>, 5> message_table;

    // Shared by both links: opens the link on a press, then hands every message on.
    LRESULT subclass_message(const kit::window_subclass& link, UINT id, WPARAM wparam, LPARAM lparam) override;
    bool is_link(HWND window) const noexcept;
    link_state& state_of(HWND link) const noexcept;
    void open_link(HWND link);

    link_opener opener_;
    kit::window_subclass mail_link_;
    kit::window_subclass web_link_;
};
