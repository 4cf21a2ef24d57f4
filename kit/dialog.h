// kit dialog: modal dialogs and property pages from dialog templates, with one static dialog procedure.
#pragma once
#include <windows.h>
#include <prsht.h>

#include "kit/message_map.h"

namespace kit {

class dialog {
public:
    dialog() = default;
    virtual ~dialog() = default;
    dialog(const dialog&) = delete;
    dialog& operator=(const dialog&) = delete;

    // Runs template `template_id` modally (DialogBoxParamA); -1 when it cannot be shown.
    INT_PTR run_modal(HWND owner, UINT template_id);
    // Runs a template made in memory modally, as a Unicode dialog (DialogBoxIndirectParamW).
    INT_PTR run_modal(HWND owner, const DLGTEMPLATE* dialog_template);

    HWND handle() const noexcept { return handle_; }
    HWND item(int control_id) const noexcept { return GetDlgItem(handle_, control_id); }

protected:
    // True when a handler took the message. `result` is the message's value
    // (for WM_INITDIALOG: whether the system sets the default focus).
    virtual bool process_message(message& m, LRESULT& result) = 0;

    void end_dialog(INT_PTR result) noexcept { EndDialog(handle_, result); }

    // The record that ties a dialog to its object on WM_INITDIALOG. A property
    // page's PROPSHEETPAGE begins with its nonzero size; a modal start with 0.
    struct start_record {
        DWORD zero = 0;
        dialog* self = nullptr;
    };
    static INT_PTR CALLBACK dialog_procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam);

private:
    HWND handle_ = nullptr;
};

// A modal dialog that closes on OK or Cancel with that answer and does nothing else.
class plain_dialog final : public dialog {
protected:
    bool process_message(message& m, LRESULT& result) override;
};

// One page of a property sheet, from a dialog template of the program.
class property_page : public dialog {
public:
    // The page for a sheet (CreatePropertySheetPageA), with the page callback and no
    // title of its own, so the tab shows the template's caption. Null on failure.
    HPROPSHEETPAGE create_page(UINT template_id) noexcept;
    // The same from a template in memory, which must stay until the sheet has made the page.
    HPROPSHEETPAGE create_page(const DLGTEMPLATE* dialog_template) noexcept;

private:
    static UINT CALLBACK page_callback(HWND window, UINT message, PROPSHEETPAGEA* page);
};

// Runs a modal sheet over `parent` with the pages, title `title` shown as a
// properties title; the sheet takes over the page handles.
INT_PTR run_property_sheet(HWND parent, const char* title, HPROPSHEETPAGE* pages, UINT page_count) noexcept;

// Centres `window` over `over`, or over the work area when `over` is hidden or
// minimised, and keeps it inside the work area.
void center_window(HWND window, HWND over) noexcept;

}  // namespace kit
