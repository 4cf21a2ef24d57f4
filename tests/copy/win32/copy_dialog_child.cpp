// copy_dialog_child TARGET: copies small.txt, big.bin and chunked.bin of tree_1k.img's
// top/ into TARGET behind the progress dialog, with the program's error box, and the
// second write of big.bin failing (access denied): the test ends the program from the box.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "copy/win32/copy_progress_dialog.h"
#include "kit/module.h"
#include "shell/error_box.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/win32/controlled_target_files.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    kit::app_module().init(GetModuleHandleA(nullptr));
    InitCommonControls();
    copy_test::mounted_image image("tree_1k.img");
    std::vector<dir_entry> entries;
    for (const char* path : {"top/small.txt", "top/big.bin", "top/chunked.bin"})
        entries.push_back(copy_test::item_at(image.volume(), path));
    const std::string target = argv[1];
    copy_ui_test::controlled_target_files files;
    files.fail_write(3, ERROR_ACCESS_DENIED);
    copy_progress_dialog dialog(entries, target, image.lookup(), files,
                                [](HWND owner, const std::string& text, const std::function<void()>& before_end) {
                                    error_box(owner, text, before_end);
                                });
    dialog.show(nullptr);
    return 0;
}
