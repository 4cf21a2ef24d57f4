// folder_box: the owner-drawn drop-down list in the toolbar that mirrors the way to
// the shown folder; its lines are folder_box_lines, this is the combo box and its drawing.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "views/view_policy.h"
#include "views/folder_box_lines.h"

class folder_box final : private folder_box_control {
public:
    // In modern mode the lines are drawn from their UTF-16 (display_text.h).
    folder_box(HWND combo, HIMAGELIST tree_images, const view_policy& policy) noexcept
        : combo_(combo), images_(tree_images), policy_(policy) {}

    HWND handle() const noexcept { return combo_; }
    const folder_box_lines& lines() const noexcept { return lines_; }

    void add_line(item_kind kind, const std::string& text, HTREEITEM item, int level);
    void sync(HTREEITEM item, const folder_tree& tree);
    void rename_line(HTREEITEM item, const std::string& text);

    // The tree item of the line chosen in the box; null when no line is.
    HTREEITEM chosen_item() const;

    // One line: its picture indented by level (not in the closed field), its text
    // on the selection colours when selected.
    void draw_item(const DRAWITEMSTRUCT& item) const;

private:
    void insert_line(std::size_t position, const std::string& text) override;
    void delete_line(std::size_t position) override;
    void select_line(std::optional<std::size_t> position) override;

    HWND combo_;
    HIMAGELIST images_;
    view_policy policy_;
    folder_box_lines lines_;
};
