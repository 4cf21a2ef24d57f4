// general_page: what both "General" pages share: their fields filled when the dialog
// is initialised, and the icon they made released when it is destroyed.
#pragma once
#include <windows.h>

#include "kit/dialog.h"
#include "kit/handles.h"

class general_page : public kit::property_page {
protected:
    // Fills the page's controls; returns the icon it put on the page, if any.
    virtual kit::icon_handle fill(HWND page) = 0;
    // WM_TIMER of a page that set one (its id given).
    virtual void tick(HWND, UINT_PTR) {}

    bool process_message(kit::message& m, LRESULT& result) final;

private:
    kit::icon_handle icon_;
};
