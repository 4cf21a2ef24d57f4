// address_field: modern mode's typing field over the folder box's closed field:
// it shows the path of the folder shown, takes a typed or pasted one (Enter),
// and leaves the drop-down button, and so the box's list, to the box.
#pragma once
#include <windows.h>

#include <string>

#include "kit/subclass.h"
#include "views/win32/typing_field.h"

class address_events {
public:
    virtual void address_typed(const std::wstring& text) = 0;

    // A key pressed in the field that the window takes (the keys that focus
    // the toolbar's fields); true when it took it.
    virtual bool field_key(WPARAM key, bool alt) = 0;

protected:
    ~address_events() = default;
};

class address_field final : private kit::subclass_owner {
public:
    // Made in the folder box's parent, over its field; the events outlive the field.
    address_field(HWND folder_box, int control_id, address_events& events);
    ~address_field();
    address_field(const address_field&) = delete;
    address_field& operator=(const address_field&) = delete;

    HWND handle() const noexcept { return field_; }
    void focus() const;
    // The path of the folder shown.
    void show(const std::wstring& path);
    std::wstring text() const;

private:
    LRESULT subclass_message(const kit::window_subclass& subclass, UINT id, WPARAM wparam, LPARAM lparam) override;

    HWND field_ = nullptr;
    address_events& events_;
    kit::window_subclass subclass_;
    // What the field shows when nobody types: Esc gives it back.
    std::wstring shown_;
    field_keys keys_;
};
