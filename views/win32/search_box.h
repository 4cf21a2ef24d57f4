// search_box: modern mode's search field at the right of the toolbar. It tells
// its owner when a search is asked for (Enter) or given up (Esc, or the text
// emptied), and carries the search thread's wake-ups to the window's thread.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "kit/subclass.h"
#include "views/win32/typing_field.h"

class search_events {
public:
    virtual void search_asked(const std::wstring& text) = 0;
    virtual void search_given_up() = 0;
    // A batch of the search waits (see waker).
    virtual void search_results_waiting() = 0;

    // A key pressed in the field that the window takes (the keys that focus
    // the toolbar's fields); true when it took it.
    virtual bool field_key(WPARAM key, bool alt) = 0;

protected:
    ~search_events() = default;
};

class search_box final : private kit::subclass_owner {
public:
    // Makes the field in the toolbar; the events outlive the box.
    search_box(HWND toolbar, int control_id, search_events& events);
    ~search_box();
    search_box(const search_box&) = delete;
    search_box& operator=(const search_box&) = delete;

    HWND handle() const noexcept { return field_; }
    // Focuses the field with its text selected, for typing over.
    void focus() const;
    std::wstring text() const;
    // Sets the text without telling the owner.
    void set_text(const std::wstring& text);
    // For the search's thread: each call posts the field one message, which
    // reaches search_results_waiting on the window's thread.
    std::function<void()> waker() const;
    // Calls search_results_waiting again soon, after the window's input and painting.
    void call_again();

private:
    LRESULT subclass_message(const kit::window_subclass& subclass, UINT id, WPARAM wparam, LPARAM lparam) override;
    // At the toolbar's right end, after its last button when the bar is short.
    void place();

    HWND toolbar_;
    HWND field_ = nullptr;
    search_events& events_;
    kit::window_subclass field_subclass_;
    kit::window_subclass toolbar_subclass_;
    bool quiet_ = false;
    field_keys keys_;
};
