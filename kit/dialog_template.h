// kit dialog_template: a dialog template in memory with no controls, for dialogs
// and pages that make their controls on WM_INITDIALOG.
#pragma once
#include <windows.h>

#include <string_view>
#include <vector>

namespace kit {

// The template's words (kept while the dialog or page is made): `style` gets
// DS_SETFONT, the font is 8-point MS Shell Dlg, the size is in dialog units.
std::vector<WORD> empty_dialog_template(DWORD style, short width, short height, std::wstring_view caption);

}  // namespace kit
