// details_page: a property page of label and value lines, made from a dialog
// template in memory, for modern mode's pages that no resource of the program
// has (a selection of several items, a link's target, a file system's details).
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/dialog.h"

struct detail_line {
    std::wstring label;
    std::wstring value;
};

class details_page final : public kit::property_page {
public:
    // The caption is the page's tab. Line i's label is control 1000 + 2i, its value
    // (a read-only field, so that it can be selected and copied) 1001 + 2i.
    details_page(std::wstring caption, std::vector<detail_line> lines);

    // The page for a sheet; this object must outlive the sheet.
    HPROPSHEETPAGE create();

    static constexpr int first_control = 1000;

private:
    bool process_message(kit::message& m, LRESULT& result) override;

    std::vector<detail_line> lines_;
    // The template, WORD-aligned as DLGTEMPLATE wants it.
    std::vector<WORD> template_;
};
