// volume_stream: the IStream over a volume_file, with the volumes checked
// before every read so that a stream held past the drives refuses instead.
#include "views/win32/volume_stream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "base/ext2fs_error.h"
#include "volume/mounted_volume.h"
#include "kit/com_object.h"

namespace {

// Each stream owns its reader and its position, while the volumes are held only through the weak
// watch in source_, so an open stream doesn't keep them alive.
class volume_stream final : public kit::com_object<IStream> {
public:
    volume_stream(stream_source source, std::unique_ptr<volume_file> reader)
        : source_(std::move(source)), reader_(std::move(reader)) {}

    // The count is zeroed first so that a refused read reports 0 bytes. A drag's stream hands the
    // actual read to source_.reading as a callable; without one, read_now runs directly.
    STDMETHODIMP Read(void* out, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (!out) return STG_E_INVALIDPOINTER;
        if (!source_.reading) return read_now(out, count, read);
        return source_.reading->read([&] { return read_now(out, count, read); }, source_.name, count);
    }

    STDMETHODIMP Write(const void*, ULONG, ULONG* written) override {
        if (written) *written = 0;
        return STG_E_ACCESSDENIED;
    }

    // A target before the start is refused and leaves the position as it was. One past the end is
    // accepted, and the next read there gets 0 bytes. In a 100-byte file, -10 from STREAM_SEEK_END
    // gives 90.
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) override {
        std::int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
            case STREAM_SEEK_END: base = static_cast<std::int64_t>(reader_->size()); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        const std::int64_t target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(target);
        if (new_position) new_position->QuadPart = position_;
        return S_OK;
    }

    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }

    // Copies from the current position in pieces of up to 64 KB. Going through Read gives every
    // piece the volume check and the drag's handling, and moves the position along.
    STDMETHODIMP CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                        ULARGE_INTEGER* written) override {
        if (!target) return STG_E_INVALIDPOINTER;
        std::vector<unsigned char> buffer(1 << 16);
        std::uint64_t left = count.QuadPart;
        std::uint64_t total_read = 0;
        std::uint64_t total_written = 0;
        HRESULT result = S_OK;
        while (left > 0) {
            ULONG got = 0;
            result = Read(buffer.data(), static_cast<ULONG>(std::min<std::uint64_t>(left, buffer.size())), &got);
            // The count may exceed what is left of the file, so an empty read ends the loop. With
            // 100,000 bytes left and a larger count, the reads give 65,536, 34,464 and then 0.
            if (FAILED(result) || got == 0) break;
            total_read += got;
            ULONG put = 0;
            result = target->Write(buffer.data(), got, &put);
            total_written += put;
            if (FAILED(result) || put != got) break;
            left -= got;
        }
        if (read) read->QuadPart = total_read;
        if (written) written->QuadPart = total_written;
        // S_FALSE from a read that met the end of the file counts as success here.
        return FAILED(result) ? result : S_OK;
    }

    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    STDMETHODIMP Stat(STATSTG* stat, DWORD flags) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = reader_->size();
        stat->grfMode = STGM_READ;
        if (!(flags & STATFLAG_NONAME)) {
            // The terminator is included. The name comes from CoTaskMemAlloc because the caller
            // frees it with CoTaskMemFree.
            const std::size_t bytes = (source_.name.size() + 1) * sizeof(wchar_t);
            auto* name = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
            if (!name) return E_OUTOFMEMORY;
            std::memcpy(name, source_.name.c_str(), bytes);
            stat->pwcsName = name;
        }
        return S_OK;
    }

    STDMETHODIMP Clone(IStream** copy) override {
        if (!copy) return STG_E_INVALIDPOINTER;
        *copy = nullptr;
        // The copy gets a reader of its own, so the two positions move independently afterwards;
        // this fails once the volumes are gone.
        kit::com_ptr<IStream> other = open_volume_stream(source_);
        if (!other) return STG_E_READFAULT;
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(position_);
        other->Seek(at, STREAM_SEEK_SET, nullptr);
        *copy = other.detach();
        return S_OK;
    }

private:
    // Holding the lock in a local keeps the volume list alive until the read is over, even if its
    // owner lets go meanwhile.
    HRESULT read_now(void* out, ULONG count, ULONG* read) {
        // The reader's volume lives only as long as the watch says.
        const std::shared_ptr<const volume_list> alive = source_.volumes.lock();
        if (!alive) return STG_E_READFAULT;
        const std::uint64_t size = reader_->size();
        // Testing the position first keeps the unsigned subtraction from wrapping when it is past
        // the end. At 90 of 100 bytes, a request for 64 gives 10 and S_FALSE.
        const std::uint64_t n = position_ >= size ? 0 : std::min<std::uint64_t>(count, size - position_);
        try {
            if (n > 0) reader_->read_at(position_, n, out);
        } catch (const std::exception&) {
            return STG_E_READFAULT;
        }
        // Reached only after a successful read, so a failed one can be retried at the same
        // position.
        position_ += n;
        if (read) *read = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }

    // IStream derives from ISequentialStream, so the same object serves both.
    void* base_interface(REFIID iid) noexcept override {
        return iid == __uuidof(ISequentialStream) ? static_cast<ISequentialStream*>(this) : nullptr;
    }

    stream_source source_;
    std::unique_ptr<volume_file> reader_;
    std::uint64_t position_ = 0;
};

}  // namespace

// The locked list must stay held while the entry found in it is used to open the reader. An
// exception becomes an empty pointer, so callers test only for that.
kit::com_ptr<IStream> open_volume_stream(const stream_source& source) {
    const std::shared_ptr<const volume_list> volumes = source.volumes.lock();
    if (!volumes) return {};
    const volume_entry* entry = volumes->find(source.partition_index);
    if (!entry) return {};
    try {
        auto reader = entry->volume->open(source.id, block_caching::off);
        return kit::make_com<volume_stream, IStream>(source, std::move(reader));
    } catch (const std::exception&) {
        return {};
    }
}
