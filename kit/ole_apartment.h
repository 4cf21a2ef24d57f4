// kit ole_apartment: OLE on the calling thread (a single-threaded apartment) for
// the life of the object: drag and drop, the clipboard and the shell's dialogs.
#pragma once
#include <windows.h>
#include <ole2.h>

namespace kit {

class ole_apartment {
public:
    ole_apartment() noexcept : result_(OleInitialize(nullptr)) {}
    ~ole_apartment() {
        if (SUCCEEDED(result_)) OleUninitialize();
    }
    ole_apartment(const ole_apartment&) = delete;
    ole_apartment& operator=(const ole_apartment&) = delete;

    bool ready() const noexcept { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

}  // namespace kit
