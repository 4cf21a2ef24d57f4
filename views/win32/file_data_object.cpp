// file_data_object: the IDataObject of a drag and of Copy, with its format list.
#include "views/win32/file_data_object.h"

#include <shldisp.h>
#include <shlobj.h>
#include <urlmon.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "base/wide_text.h"
#include "copy/file_time.h"
#include "kit/com_object.h"
#include "kit/global_memory.h"

namespace {

// Splits the 64-bit count into the two 32-bit halves a FILETIME holds: 0x019DB1DED53E8000 gives
// high 0x019DB1DE and low 0xD53E8000.
FILETIME filetime_of(std::int64_t seconds) noexcept {
    const std::uint64_t value = unix_to_filetime(seconds);
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

// The path must already fit: make_file_data_object drops items whose path is empty or longer than
// longest_descriptor_path before it calls this.
FILEDESCRIPTORW descriptor_of(const export_item& item, const std::wstring& path) {
    FILEDESCRIPTORW d{};
    d.dwFlags = FD_ATTRIBUTES | FD_WRITESTIME | FD_ACCESSTIME | FD_FILESIZE | FD_PROGRESSUI | FD_UNICODE;
    d.dwFileAttributes = item.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    d.ftLastWriteTime = filetime_of(item.mtime);
    d.ftLastAccessTime = filetime_of(item.atime);
    // The flag is set only together with the time, so a target never takes the zeroed field for a
    // real creation date.
    if (item.crtime) {
        d.dwFlags |= FD_CREATETIME;
        d.ftCreationTime = filetime_of(*item.crtime);
    }
    // A size of 5 GiB, 0x140000000, goes out as high 1 and low 0x40000000.
    d.nFileSizeLow = static_cast<DWORD>(item.size & 0xFFFFFFFFu);
    d.nFileSizeHigh = static_cast<DWORD>(item.size >> 32);
    // Copies the terminator too, hence the + 1. The longest path allowed, 259 units, then fills
    // the 260 of cFileName exactly; a longer one would write past the descriptor.
    std::memcpy(d.cFileName, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return d;
}

// Keeps the descriptor, built once, beside the item it describes, so that names and times can be
// answered without the volume.
struct offered_item {
    export_item item;
    FILEDESCRIPTORW descriptor;
};

class file_data_object final : public kit::com_object<IDataObject, IDataObjectAsyncCapability> {
public:
    file_data_object(std::vector<offered_item> items, volume_watch volumes, zone_mark mark,
                     std::shared_ptr<drag_reading> reading)
        : items_(std::move(items)), volumes_(std::move(volumes)), reading_(std::move(reading)) {
        // Registering a name gives the same number in every process of the session, which is how
        // the target's format matches this one. Registered numbers are at most 0xFFFF, so the cast
        // to CLIPFORMAT loses nothing.
        descriptor_format_ = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_FILEDESCRIPTORW));
        if (mark == zone_mark::internet)
            zone_format_ = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_ZONEIDENTIFIER));
        contents_format_ = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_FILECONTENTS));
        effect_format_ = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT));
    }

    // Checks the aspect first, then the format, then the medium, so each refusal names what was
    // wrong. The medium is cleared before that: a refused call leaves TYMED_NULL, and an answered
    // one has no pUnkForRelease, so the receiver frees the data itself.
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        *medium = STGMEDIUM{};
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (format->cfFormat == descriptor_format_) {
            if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
            return hand_out(descriptors(), medium);
        }
        if (format->cfFormat == effect_format_) {
            if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
            const DWORD effect = DROPEFFECT_COPY;
            return hand_out(kit::global_memory::copy_of(&effect, sizeof effect), medium);
        }
        // The test for zero keeps a request for format 0 from matching when no zone is offered.
        if (zone_format_ && format->cfFormat == zone_format_) {
            if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
            const DWORD zone = URLZONE_INTERNET;
            return hand_out(kit::global_memory::copy_of(&zone, sizeof zone), medium);
        }
        if (format->cfFormat == contents_format_) return contents(*format, medium);
        return DV_E_FORMATETC;
    }

    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }

    // Gives GetData's verdict without making any data. It doesn't look at lindex, so S_OK for the
    // contents can still be followed by DV_E_LINDEX, for a directory for instance.
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (format->cfFormat == descriptor_format_ || format->cfFormat == effect_format_ ||
            (zone_format_ && format->cfFormat == zone_format_))
            return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
        if (format->cfFormat == contents_format_)
            return (format->tymed & (TYMED_ISTREAM | TYMED_HGLOBAL)) ? S_OK : DV_E_TYMED;
        return DV_E_FORMATETC;
    }

    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // This return code means that the answer doesn't depend on the target device, and it goes
        // with a null ptd.
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }

    // The shell tells a source what became of a paste this way; nothing here needs it.
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (!formats) return E_INVALIDARG;
        *formats = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        // The zone must stay the last entry: without one the count drops from 4 to 3, which cuts
        // off just that line. The contents are listed with lindex -1, but a request for them has
        // to name an item.
        const FORMATETC offered[] = {
            {descriptor_format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
            {contents_format_, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM | TYMED_HGLOBAL},
            {effect_format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
            {zone_format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
        };
        const UINT count = static_cast<UINT>(std::size(offered)) - (zone_format_ ? 0 : 1);
        return SHCreateStdEnumFmtEtc(count, offered, formats);
    }

    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // The async offer: a target that takes it calls StartOperation and reads
    // on a thread of its own; this window stays the user's meanwhile.
    STDMETHODIMP SetAsyncMode(BOOL async) override {
        async_offered_ = async != FALSE;
        return S_OK;
    }
    STDMETHODIMP GetAsyncMode(BOOL* async) override {
        if (!async) return E_INVALIDARG;
        *async = async_offered_ ? TRUE : FALSE;
        return S_OK;
    }
    STDMETHODIMP StartOperation(IBindCtx*) override {
        // Async transfer is on from the start; this refuses only after a SetAsyncMode(FALSE).
        if (!async_offered_) return E_UNEXPECTED;
        in_operation_ = true;
        // Tells the drag's reading that the target now reads on its own thread. An object made for
        // the clipboard has no reading to tell.
        if (reading_) reading_->went_async();
        return S_OK;
    }
    STDMETHODIMP InOperation(BOOL* in_operation) override {
        if (!in_operation) return E_INVALIDARG;
        *in_operation = in_operation_ ? TRUE : FALSE;
        return S_OK;
    }
    STDMETHODIMP EndOperation(HRESULT, IBindCtx*, DWORD) override {
        in_operation_ = false;
        return S_OK;
    }

private:
    // Passes ownership to the medium: after release() the block no longer frees the memory, the
    // receiver does. A null block, from a failed allocation or lock, becomes E_OUTOFMEMORY here,
    // so callers needn't test for it.
    static HRESULT hand_out(kit::global_memory block, STGMEDIUM* medium) {
        if (!block) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block.release();
        return S_OK;
    }

    kit::global_memory descriptors() const {
        // FILEGROUPDESCRIPTORW declares a single descriptor and the others follow it in memory, so
        // the size is counted from the offset of fgd: three items take 4 + 3 * 592 = 1780 bytes.
        // At least one descriptor is allocated, which keeps the block as large as the declared
        // struct.
        const std::size_t size =
            offsetof(FILEGROUPDESCRIPTORW, fgd) + sizeof(FILEDESCRIPTORW) * std::max<std::size_t>(items_.size(), 1);
        kit::global_memory block(size);
        kit::global_lock lock(block.get());
        if (!lock.data()) return {};
        auto* group = static_cast<FILEGROUPDESCRIPTORW*>(lock.data());
        group->cItems = static_cast<UINT>(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) group->fgd[i] = items_[i].descriptor;
        return block;
    }

    HRESULT contents(const FORMATETC& format, STGMEDIUM* medium) {
        // lindex is the item's position in the descriptor array, which descriptors() fills from
        // items_ in the same order. With three items 0 to 2 are valid; the -1 of the format list
        // is refused.
        if (format.lindex < 0 || static_cast<std::size_t>(format.lindex) >= items_.size()) return DV_E_LINDEX;
        const offered_item& offered = items_[static_cast<std::size_t>(format.lindex)];
        // A directory is complete with its descriptor, so there are no contents to hand out.
        if (offered.item.directory) return DV_E_LINDEX;
        const stream_source source{volumes_, offered.item.partition_index, offered.item.id,
                                   offered.descriptor.cFileName, reading_};
        kit::com_ptr<IStream> stream = open_volume_stream(source);
        // The drives are gone, or the file cannot be read any more.
        if (!stream) return E_UNEXPECTED;
        // A target that accepts both media gets the stream, which spares reading the whole file
        // into memory. detach() gives the stream's reference to the medium, and the receiver
        // releases it.
        if (format.tymed & TYMED_ISTREAM) {
            medium->tymed = TYMED_ISTREAM;
            medium->pstm = stream.detach();
            return S_OK;
        }
        if (!(format.tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        // For targets that take memory only; the whole file is read now.
        kit::global_memory block(static_cast<std::size_t>(offered.item.size ? offered.item.size : 1));
        kit::global_lock lock(block.get());
        ULONG read = 0;
        // Read takes a 32-bit count, so a file of 4 GiB or more can't be given as memory; such a
        // file needs the stream.
        if (!lock.data() || offered.item.size > 0xFFFFFFFFu) return E_OUTOFMEMORY;
        // A short read counts as a failure even when Read succeeds, so the target never gets a
        // file with a missing tail.
        if (FAILED(stream->Read(lock.data(), static_cast<ULONG>(offered.item.size), &read)) || read != offered.item.size)
            return STG_E_READFAULT;
        return hand_out(std::move(block), medium);
    }

    // Order and length stay fixed after construction, because targets address the contents by
    // index into it.
    std::vector<offered_item> items_;
    volume_watch volumes_;
    std::shared_ptr<drag_reading> reading_;
    // Atomic, as a target may call the async methods from its own thread while the window's thread
    // uses the object.
    std::atomic<bool> async_offered_{true};
    std::atomic<bool> in_operation_{false};
    CLIPFORMAT descriptor_format_ = 0;
    CLIPFORMAT contents_format_ = 0;
    CLIPFORMAT effect_format_ = 0;
    // The zone Explorer gives the files it writes from the contents; 0 when none is offered.
    CLIPFORMAT zone_format_ = 0;
};

}  // namespace

file_data make_file_data_object(export_list list, volume_watch volumes, zone_mark mark, HWND drag_frame) {
    file_data data;
    data.report = std::move(list.report);
    std::vector<offered_item> items;
    items.reserve(list.items.size());
    for (export_item& item : list.items) {
        const std::wstring path = wide_of(item.path, CP_UTF8);
        // An empty result means the path gave no text to name the item by. Both cases go into the
        // report and the loop carries on, so one bad path doesn't stop the others.
        if (path.empty() || path.size() > longest_descriptor_path) {
            data.report.add(report_outcome::failed, item.path, "Its path is longer than a dragged item's may be.");
            continue;
        }
        items.push_back({item, descriptor_of(item, path)});
    }
    // Counted before items is moved into the object, after which its size says nothing.
    data.offered = items.size();
    // Leaves object and reading null while the report still tells why, so callers must test object
    // before using it.
    if (items.empty()) return data;
    if (drag_frame) {
        std::uint64_t bytes = 0;
        std::size_t files = 0;
        for (const offered_item& offered : items) {
            // Directories have no contents to read, so they count neither in the bytes nor in the
            // files of the drag's reading.
            if (offered.item.directory) continue;
            bytes += offered.item.size;
            ++files;
        }
        data.reading = std::make_shared<drag_reading>(drag_frame, bytes, files);
    }
    // The reading is shared: the object and the returned data hold the same one, so what
    // StartOperation notes there is seen by the drag's caller too.
    data.object = kit::make_com<file_data_object, IDataObject>(std::move(items), std::move(volumes), mark,
                                                                data.reading);
    return data;
}
