// image_drop_target: accepts a drag that carries files, takes their names on the
// drop and opens them from a timer once the source's DoDragDrop has returned, so
// that no message box of the opening runs inside another program's drag.
#include "views/win32/image_drop_target.h"

#include <shellapi.h>

#include "base/wide_text.h"
#include "kit/com_object.h"
#include "kit/global_memory.h"

// A length from DragQueryFileW leaves out the closing zero, so the buffer has one character more
// for the call to write it, and resize then cuts it off.
std::vector<std::string> paths_of_drop(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(utf8_of(path));
    }
    return paths;
}

namespace {

FORMATETC file_names_format() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Only asks whether the format is on offer and fetches no data. The test is for S_OK itself, as
// S_FALSE would also count as success.
bool carries_files(IDataObject* data) {
    FORMATETC format = file_names_format();
    return data && data->QueryGetData(&format) == S_OK;
}

// Another program's block: its name list must start inside it and end there with
// two zeros before DragQueryFile walks it.
bool well_formed(HGLOBAL block) {
    kit::global_lock lock(block);
    if (!lock.data() || lock.size() < sizeof(DROPFILES)) return false;
    const auto* head = static_cast<const DROPFILES*>(lock.data());
    // pFiles is an offset in bytes from the start of the block. It may not point into the header
    // itself nor at or past the block's end, which also keeps the subtraction for room from
    // wrapping.
    if (head->pFiles < sizeof(DROPFILES) || head->pFiles >= lock.size()) return false;
    const char* names = static_cast<const char*>(lock.data()) + head->pFiles;
    const std::size_t room = lock.size() - head->pFiles;
    const std::size_t unit = head->fWide ? sizeof(wchar_t) : 1;
    // Steps by whole characters, so in wide text the zero halves of two neighbouring characters
    // are not taken for the end. The narrow bytes 'a', 0, 0 give room 3: the pair at 0 fails, the
    // pair at 1 passes.
    for (std::size_t at = 0; at + 2 * unit <= room; at += unit) {
        bool two_zeros = true;
        for (std::size_t b = 0; b < 2 * unit; ++b) two_zeros = two_zeros && names[at + b] == 0;
        if (two_zeros) return true;
    }
    return false;
}

}  // namespace

// Lives by its reference count, but holds the owner by plain reference and does not keep it alive.
// It gathers names into the owner's dropped_ and leaves the opening to take_dropped.
class image_drop_target::target final : public kit::com_object<IDropTarget> {
public:
    explicit target(image_drop_target& owner) : owner_(owner) {}

    STDMETHODIMP DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        // The data is asked about once on entry; DragOver then repeats the stored answer for each
        // move.
        accepted_ = carries_files(data);
        return answer(effect);
    }
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD* effect) override { return answer(effect); }
    STDMETHODIMP DragLeave() override {
        accepted_ = false;
        return S_OK;
    }
    STDMETHODIMP Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        accepted_ = false;
        // The effect is set to none before the checks, so each early S_OK below tells the source
        // that nothing was taken.
        if (!effect) return E_INVALIDARG;
        *effect = DROPEFFECT_NONE;
        FORMATETC format = file_names_format();
        kit::storage_medium medium;
        if (!data || FAILED(data->GetData(&format, medium.put())) || medium.get().tymed != TYMED_HGLOBAL) return S_OK;
        if (!well_formed(medium.get().hGlobal)) return S_OK;
        const std::vector<std::string> paths = paths_of_drop(static_cast<HDROP>(medium.get().hGlobal));
        if (paths.empty()) return S_OK;
        // Names are appended, not replaced. A second drop before the timer fires sets the same
        // timer again, and one call then takes the names of both.
        owner_.dropped_.insert(owner_.dropped_.end(), paths.begin(), paths.end());
        // The timer's id is the owner's address, which take_dropped casts back. The callback needs
        // a message loop to dispatch it, so it cannot run inside this call.
        SetTimer(owner_.window_, reinterpret_cast<UINT_PTR>(&owner_), 0, take_dropped);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }

private:
    // On entry the effect holds what the source permits. An offer of copy or move is answered with
    // copy; an offer of move alone gets none, even when files are carried.
    HRESULT answer(DWORD* effect) const {
        if (!effect) return E_INVALIDARG;
        *effect = accepted_ && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

    image_drop_target& owner_;
    bool accepted_ = false;
};

image_drop_target::image_drop_target(HWND window, take_call take) : window_(window), take_(std::move(take)) {
    target_ = kit::make_com<target, IDropTarget>(*this);
    registered_ = target_ && SUCCEEDED(RegisterDragDrop(window_, target_.get()));
}

image_drop_target::~image_drop_target() {
    // A destroyed window has taken its timers with it. While it still exists, the timer must be
    // killed, or it would fire with the address of a dead owner.
    if (!IsWindow(window_)) return;
    KillTimer(window_, reinterpret_cast<UINT_PTR>(this));
    if (registered_) RevokeDragDrop(window_);
}

void CALLBACK image_drop_target::take_dropped(HWND window, UINT, UINT_PTR self, DWORD) {
    // Timers repeat until killed, and take_ may run a message loop of its own, which would
    // dispatch this one again. Swapping the names out first likewise leaves dropped_ empty for a
    // drop that arrives during take_.
    KillTimer(window, self);
    auto& owner = *reinterpret_cast<image_drop_target*>(self);
    std::vector<std::string> paths;
    paths.swap(owner.dropped_);
    if (!paths.empty()) owner.take_(paths);
}
