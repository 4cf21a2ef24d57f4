// general_page: WM_INITDIALOG fills, WM_DESTROY destroys the icon.
#include "views/win32/general_page.h"

bool general_page::process_message(kit::message& m, LRESULT& result) {
    switch (m.id) {
        case WM_INITDIALOG:
            icon_ = fill(m.window);
            // The dialog gives the default focus.
            result = TRUE;
            return true;
        case WM_TIMER:
            tick(m.window, static_cast<UINT_PTR>(m.wparam));
            return true;
        case WM_DESTROY: icon_.reset(); return false;
        default: return false;
    }
}
