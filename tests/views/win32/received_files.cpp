// received_files: the writer of offered files and the test's drop target window.
#include "tests/views/win32/received_files.h"

#include <shldisp.h>
#include <shlobj.h>

#include <vector>

#include "base/wide_text.h"
#include "kit/com_object.h"
#include "kit/global_memory.h"

namespace {

constexpr const wchar_t* target_class = L"fennrook_test_drop_target";

// An index of -1 stands for the whole of the data, as the descriptors need; the contents are asked
// for file by file with the file's own index.
FORMATETC format_of(CLIPFORMAT format, DWORD tymed, LONG index = -1) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, index, tymed};
}

// Posted by the reading thread as its last step, so that the end of the operation is handled on
// the window's thread.
constexpr UINT reading_ended = WM_APP + 1;

// Copies one stream to a new file and returns an empty string or the first error. `total` counts
// this file alone, while `read_so_far` runs on over all files of the drop. A file that fails part
// way is left as it is.
std::string write_stream(IStream* stream, const std::wstring& path, const FILEDESCRIPTORW& d, std::uint64_t& read_so_far,
                         const std::function<void(std::uint64_t)>& after_read, std::size_t read_size) {
    // CREATE_NEW fails on a name that exists, so two offered files of one name give an error and
    // do not overwrite each other.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "cannot create " + utf8_of(path);
    std::vector<char> buffer(read_size);  // 40000 is not a power of two: reads cross the stream's blocks
    std::uint64_t total = 0;
    std::string error;
    for (;;) {
        ULONG got = 0;
        const HRESULT result = stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got);
        if (FAILED(result)) {
            error = "read failed in " + utf8_of(path);
            break;
        }
        DWORD written = 0;
        // The last read may bring nothing, and then nothing is written. Fewer bytes written than
        // read counts as a failure too.
        if (got > 0 && (!WriteFile(file, buffer.data(), got, &written, nullptr) || written != got)) {
            error = "write failed in " + utf8_of(path);
            break;
        }
        total += got;
        read_so_far += got;
        if (after_read) after_read(read_so_far);
        // A stream may end with zero bytes or with S_FALSE beside its last bytes, so the end is
        // checked only after those bytes are written and counted.
        if (got == 0 || result == S_FALSE) break;
    }
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. A high
    // part of 1 and a low part of 1073741824 make 5368709120.
    const std::uint64_t expected = (std::uint64_t{d.nFileSizeHigh} << 32) | d.nFileSizeLow;
    if (error.empty() && total != expected)
        error = utf8_of(path) + ": " + std::to_string(total) + " bytes, the descriptor says " + std::to_string(expected);
    // Set after the last write, because writing would move the time on again.
    if (d.dwFlags & FD_WRITESTIME) SetFileTime(file, nullptr, nullptr, &d.ftLastWriteTime);
    CloseHandle(file);
    return error;
}

}  // namespace

// Stops at the first error and returns its text, leaving what was already written; an empty string
// means that everything arrived. `after_read` hears the running total after each successful read
// and may hold the copying up by not returning.
std::string write_offered_files(IDataObject* data, const std::wstring& folder,
                                const std::function<void(std::uint64_t)>& after_read, std::size_t read_size) {
    std::uint64_t read_so_far = 0;
    const auto descriptors = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_FILEDESCRIPTORW));
    const auto contents = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_FILECONTENTS));
    FORMATETC asked = format_of(descriptors, TYMED_HGLOBAL);
    kit::storage_medium group_medium;
    if (FAILED(data->GetData(&asked, group_medium.put()))) return "no file descriptors";
    // Declared after the medium and so destroyed before it. `group` points into this memory during
    // the whole loop, so both have to live that long.
    kit::global_lock lock(group_medium.get().hGlobal);
    const auto* group = static_cast<const FILEGROUPDESCRIPTORW*>(lock.data());
    if (!group) return "descriptors cannot be read";
    // Folder times are kept back until the end, because each file made in a folder changes that
    // folder's time.
    std::vector<std::pair<std::wstring, FILETIME>> folders;
    for (UINT i = 0; i < group->cItems; ++i) {
        const FILEDESCRIPTORW& d = group->fgd[i];
        const std::wstring path = folder + L"\\" + d.cFileName;
        if ((d.dwFlags & FD_ATTRIBUTES) && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // Makes one level only, so a folder's descriptor has to come before those of its
            // content.
            if (!CreateDirectoryW(path.c_str(), nullptr)) return "cannot make " + utf8_of(path);
            folders.emplace_back(path, d.ftLastWriteTime);
            continue;
        }
        // The index is the descriptor's place in the whole group, with folders counted: a file
        // after two folders is asked for as 2.
        FORMATETC file = format_of(contents, TYMED_ISTREAM, static_cast<LONG>(i));
        kit::storage_medium medium;
        if (FAILED(data->GetData(&file, medium.put())) || medium.get().tymed != TYMED_ISTREAM)
            return "no contents for " + utf8_of(d.cFileName);
        const std::string error = write_stream(medium.get().pstm, path, d, read_so_far, after_read, read_size);
        if (!error.empty()) return error;
    }
    // Backwards, so that folders listed later, the inner ones, get their times before those that
    // hold them.
    for (auto at = folders.rbegin(); at != folders.rend(); ++at) {
        // A directory can be opened as a handle only with FILE_FLAG_BACKUP_SEMANTICS.
        HANDLE directory = CreateFileW(at->first.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (directory == INVALID_HANDLE_VALUE) return "cannot set the time of " + utf8_of(at->first);
        SetFileTime(directory, nullptr, nullptr, &at->second);
        CloseHandle(directory);
    }
    return {};
}

// OLE calls this object during a drag, and it keeps its counts, state text and errors in the
// window's owner. It holds a plain reference, so the owner has to outlive the registration.
class test_drop_target::target final : public kit::com_object<IDropTarget> {
public:
    explicit target(test_drop_target& owner) : owner_(owner) {}

    STDMETHODIMP DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        ++owner_.enters_;
        owner_.show_state(L"A drag is over this target");
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    // The effect goes in and out on every move, so it is set again each time.
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    STDMETHODIMP DragLeave() override {
        owner_.show_state(L"The drag left");
        return S_OK;
    }
    // Tries the thread first if the test asked for it. When the source offers no async operation
    // or starting one fails, the same call reads the files here, and the source waits until they
    // are written. The effect, not the return value, tells the source of a failure.
    STDMETHODIMP Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        ++owner_.drops_;
        if (owner_.reading_ == drop_reading::own_thread && data && start_async(data)) {
            *effect = DROPEFFECT_COPY;
            owner_.show_state(L"Reading on its own thread");
            return S_OK;
        }
        owner_.drop_error_ = data ? write_offered_files(data, owner_.folder_, {}, owner_.read_size_) : "no data object";
        *effect = owner_.drop_error_.empty() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        owner_.show_state(owner_.drop_error_.empty() ? L"Dropped and written" : L"The drop failed");
        return S_OK;
    }

private:
    // Explorer's way: the async offer taken, the data object marshalled to a thread that reads it.
    bool start_async(IDataObject* data) {
        kit::com_ptr<IDataObjectAsyncCapability> operation;
        BOOL async = FALSE;
        if (FAILED(data->QueryInterface(IID_IDataObjectAsyncCapability, operation.put_void())) ||
            FAILED(operation->GetAsyncMode(&async)) || !async || FAILED(operation->StartOperation(nullptr)))
            return false;
        IStream* marshaled = nullptr;
        // An interface pointer is good only in its own apartment, so the thread gets a stream from
        // which it makes a pointer of its own.
        if (FAILED(CoMarshalInterThreadInterfaceInStream(IID_IDataObject, data, &marshaled))) {
            // The operation has been started by now, so it is ended as failed before Drop falls
            // back to reading in the call.
            operation->EndOperation(E_FAIL, nullptr, DROPEFFECT_NONE);
            return false;
        }
        owner_.went_async_ = true;
        owner_.operation_.reset();
        // Kept until the reading_ended message, where the operation is ended. It is set before the
        // thread starts, since that message may come soon after.
        operation->QueryInterface(IID_IUnknown, owner_.operation_.put_void());
        owner_.reader_ = std::thread([this, marshaled] { owner_.read_on_own_thread(marshaled); });
        return true;
    }

    test_drop_target& owner_;
};

// Runs on the reading thread. The error text is written here before the message is posted, and the
// window procedure reads it only on that message, so the two do not meet over it.
void test_drop_target::read_on_own_thread(IStream* marshaled) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IDataObject* data = nullptr;
    if (FAILED(CoGetInterfaceAndReleaseStream(marshaled, IID_IDataObject, reinterpret_cast<void**>(&data))) || !data) {
        drop_error_ = "the data object did not reach the reading thread";
    } else {
        drop_error_ = write_offered_files(data, folder_, [this](std::uint64_t so_far) {
            // Holds the reading in the middle of a drop for a test: 0 means no hold, else it stops
            // at the first read that reaches the mark. With reads of 40000 bytes and a mark of
            // 100000 it passes 40000 and 80000 and stops at 120000.
            const std::uint64_t hold = hold_after_;
            if (hold == 0 || so_far < hold || released_) return;
            holding_ = true;
            while (!released_) Sleep(20);
            holding_ = false;
        });
        // The pointer is released before COM is closed on this thread, as it must not outlive its
        // apartment.
        data->Release();
    }
    // Only a successful CoInitializeEx is balanced by a CoUninitialize.
    if (SUCCEEDED(com)) CoUninitialize();
    PostMessageW(window_, reading_ended, 0, 0);
}

// Ends a hold that is on and prevents later ones, since the callback returns at once when the flag
// is set.
void test_drop_target::release() { released_ = true; }

namespace {

// The state to draw is the window's title, so show_state has only to set the title and have the
// window repainted.
LRESULT CALLBACK paint_state(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT r{};
        GetClientRect(window, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        wchar_t text[128] = {};
        GetWindowTextW(window, text, 128);
        DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK test_drop_target::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == reading_ended) {
        auto* self = reinterpret_cast<test_drop_target*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The operation is ended on the thread that started it, with the result the reader left.
        // It is then let go, so a second message could not end it again.
        if (self && self->operation_) {
            kit::com_ptr<IDataObjectAsyncCapability> operation;
            if (SUCCEEDED(self->operation_->QueryInterface(IID_IDataObjectAsyncCapability, operation.put_void())))
                operation->EndOperation(self->drop_error_.empty() ? S_OK : E_FAIL, nullptr,
                                        self->drop_error_.empty() ? DROPEFFECT_COPY : DROPEFFECT_NONE);
            self->operation_.reset();
            self->show_state(self->drop_error_.empty() ? L"Read on its own thread and written" : L"The drop failed");
        }
        // Set last and even without an operation, as the destructor waits for it.
        if (self) self->finished_ = true;
        return 0;
    }
    return paint_state(window, message, wparam, lparam);
}

test_drop_target::test_drop_target(const std::wstring& folder, RECT place, drop_reading reading)
    : folder_(folder), reading_(reading) {
    WNDCLASSW type{};
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = target_class;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Fails when an earlier target has already registered the class; that class is still there, so
    // the result is not looked at.
    RegisterClassW(&type);
    window_ = CreateWindowExW(WS_EX_TOPMOST, target_class, L"Drop target: waiting", WS_POPUP | WS_BORDER | WS_VISIBLE,
                              place.left, place.top, place.right - place.left, place.bottom - place.top, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    target_ = kit::make_com<target, IDropTarget>(*this);
    // RegisterDragDrop needs OleInitialize to have been called on this thread. If it fails the
    // flag stays false, and the destructor revokes nothing.
    registered_ = window_ && target_ && SUCCEEDED(RegisterDragDrop(window_, target_.get()));
    UpdateWindow(window_);
}

test_drop_target::~test_drop_target() {
    // Comes first, as a reader on hold would otherwise never finish and the loop below would not
    // end.
    released_ = true;
    if (reader_.joinable()) {
        // The thread's calls are served by this thread's messages.
        while (!finished_) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            Sleep(10);
        }
        reader_.join();
    }
    // Revoked while the window still exists, because OLE finds the registration by its handle.
    if (registered_) RevokeDragDrop(window_);
    if (window_) DestroyWindow(window_);
}

void test_drop_target::show_state(const wchar_t* text) {
    SetWindowTextW(window_, (std::wstring(L"Drop target: ") + text).c_str());
    InvalidateRect(window_, nullptr, TRUE);
    // Paints at once, because a drop read within the call serves no paint messages of its own in
    // between.
    UpdateWindow(window_);
}
