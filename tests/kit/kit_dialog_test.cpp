// The kit's dialog bases on the program's templates: modal runs ended by a pressed
// button, results through the dialog procedure, property pages tied to their objects.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <string>

#include "kit/dialog.h"
#include "kit/module.h"
#include "resources/resource_ids.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Runs the kit's modal dialogs and property sheets on the program's templates and closes them from
// a box_answerer. The answerer is created before the modal call, because that call does not return
// while the window is open. It recognises the window by its caption, lets a callback inspect it
// and presses the given button. What the callback saw is kept in locals of the test and checked
// after the modal call returns. The constant is a private message that asks a dialog for a value.
constexpr UINT ask_value = WM_APP + 3;

class kit_dialog : public ::testing::Test {
protected:
    // Initialises the kit's module object with the handle of the test executable before a test
    // body runs a dialog.
    kit_dialog() { kit::app_module().init(GetModuleHandleA(nullptr)); }
};

TEST_F(kit_dialog, plain_dialog_ends_with_the_button_pressed) {
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        kit::plain_dialog about;
        std::string seen_version_label;
        shell_test::box_answerer answer("About Fennrook", button, [&](HWND box) {
            // The text comes from the IDC_ABOUT_MAIL_LINK control and has to be fetched here,
            // since the control is gone once run_modal returns.
            seen_version_label = shell_test::window_text(GetDlgItem(box, IDC_ABOUT_MAIL_LINK));
        });
        EXPECT_EQ(about.run_modal(nullptr, IDD_ABOUT_BOX), button);
        EXPECT_EQ(about.handle(), nullptr) << "the tie ends with the dialog";
        EXPECT_FALSE(seen_version_label.empty());
    }
}

// Answers like the overwrite prompt: each button its number, Esc and the close box 0.
class answer_dialog final : public kit::dialog {
public:
    int initialised = 0;

protected:
    // Returning true claims the message, with result as its answer; false leaves it to the
    // processing of the base.
    bool process_message(kit::message& m, LRESULT& result) override {
        switch (m.id) {
            case WM_INITDIALOG:
                ++initialised;
                // The answerer in the test looks for this caption. If the two texts differ, the
                // dialog is not found and stays open.
                SetWindowTextA(m.window, "kit answer dialog");
                result = TRUE;
                return true;
            case ask_value: result = 1234; return true;
            case WM_COMMAND:
                // The low word is the control's id. The notification code in the high word is not
                // looked at.
                switch (LOWORD(m.wparam)) {
                    case IDC_OVERWRITE_YES: end_dialog(1); return true;
                    case IDC_OVERWRITE_YES_TO_ALL: end_dialog(2); return true;
                    case IDC_OVERWRITE_NO: end_dialog(-1); return true;
                    case IDC_OVERWRITE_NO_TO_ALL: end_dialog(-2); return true;
                    case IDC_OVERWRITE_ABORT:
                    // Esc and the close box arrive as IDCANCEL, so they share the answer 0 with
                    // the abort button.
                    case IDCANCEL: end_dialog(0); return true;
                    default: return false;
                }
            default: return false;
        }
    }
};

TEST_F(kit_dialog, derived_dialog_answers_and_its_results_reach_the_sender) {
    struct press {
        int button;
        INT_PTR answer;
    } presses[] = {{IDC_OVERWRITE_YES_TO_ALL, 2}, {IDC_OVERWRITE_NO_TO_ALL, -2}, {IDCANCEL, 0}};
    for (const press& p : presses) {
        SCOPED_TRACE(p.button);
        // A new object for each press, so that the count of WM_INITDIALOG messages starts at 0.
        answer_dialog prompt;
        LRESULT asked = 0;
        shell_test::box_answerer answer("kit answer dialog", p.button,
                                        [&](HWND box) { asked = SendMessageA(box, ask_value, 0, 0); });
        // The number passed to end_dialog is what run_modal returns. The -2 case shows that the
        // sign survives on the way.
        EXPECT_EQ(prompt.run_modal(nullptr, IDD_OVERWRITE_PROMPT), p.answer);
        EXPECT_EQ(prompt.initialised, 1);
        EXPECT_EQ(asked, 1234) << "a handled message's value comes back through the procedure";
    }
}

TEST_F(kit_dialog, missing_template_gives_minus_one) {
    kit::plain_dialog nothing;
    // This relies on the resources having no template numbered 4242; the failure comes back as -1
    // and not as an exception.
    EXPECT_EQ(nothing.run_modal(nullptr, 4242), -1);
}

class recording_page final : public kit::property_page {
public:
    int initialised = 0;
    int destroyed = 0;

protected:
    bool process_message(kit::message& m, LRESULT& result) override {
        if (m.id == WM_INITDIALOG) {
            ++initialised;
            // A mark that the test reads back through the sheet, which shows that the page window
            // on display is served by this object.
            SetDlgItemTextA(m.window, IDC_PAGE_TYPE, "page of the kit");
            result = TRUE;
            return true;
        }
        // Counted but not claimed, so the rest of the processing still sees WM_DESTROY.
        if (m.id == WM_DESTROY) ++destroyed;
        return false;
    }
};

TEST_F(kit_dialog, property_page_is_tied_to_its_object_and_shows_the_template_caption) {
    for (UINT page_template : {UINT(IDD_FILE_PAGE), UINT(IDD_PARTITION_PAGE)}) {
        SCOPED_TRACE(page_template);
        // The page is declared before the answerer and the sheet's run, so it outlives the window
        // that sends it messages.
        recording_page page;
        HPROPSHEETPAGE handle = page.create_page(page_template);
        ASSERT_NE(handle, nullptr);
        std::string type_text;
        std::string tab_text;
        shell_test::box_answerer answer(
            "readme", IDOK,
            [&](HWND sheet) {
                // The page is a child window of its own. Its controls have to be looked up there
                // and not in the sheet.
                HWND shown = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                type_text = shell_test::window_text(GetDlgItem(shown, IDC_PAGE_TYPE));
                HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
                char text[64] = {};
                TCITEMA tab{};
                // TCM_GETITEMA writes into a buffer supplied by the caller, so both the pointer
                // and its size must be set before the message is sent.
                tab.mask = TCIF_TEXT;
                tab.pszText = text;
                tab.cchTextMax = sizeof text;
                SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tab));
                tab_text = text;
            },
            shell_test::caption_match::contains);
        // The system adds its own words to the title, and they vary with its language. That is why
        // the answerer matches "readme" as a part of the caption.
        kit::run_property_sheet(nullptr, "readme", &handle, 1);
        EXPECT_TRUE(answer.answered()) << "the sheet's title is the system's properties title for readme";
        EXPECT_EQ(page.initialised, 1);
        EXPECT_EQ(page.destroyed, 1);
        EXPECT_EQ(type_text, "page of the kit");
        // The sheet is given no tab text by the test, so "General" has to come from the caption of
        // either template.
        EXPECT_EQ(tab_text, "General");
    }
}

}  // namespace
