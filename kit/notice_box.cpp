// notice_box: through the wide call, so that names in UTF-8 show as they are.
#include "kit/notice_box.h"

#include "base/wide_text.h"

namespace kit {

void notice_box(HWND owner, const std::string& text, notice_icon icon) {
    const UINT flags = MB_OK | (icon == notice_icon::information ? MB_ICONINFORMATION : MB_ICONWARNING);
    MessageBoxW(owner, wide_name(text).c_str(), wide_of(notice_caption, CP_UTF8).c_str(), flags);
}

}  // namespace kit
