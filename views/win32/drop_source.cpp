// drop_source: the drag's source side, as Explorer's own drags behave.
#include "views/win32/drop_source.h"

#include "kit/com_object.h"

namespace {

class drop_source final : public kit::com_object<IDropSource> {
public:
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Cancelling is tested before the release, so Escape wins even when the left button is
        // already up.
        if (escape || (keys & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
        if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
        // Neither cancelled nor released: S_OK lets the drag go on.
        return S_OK;
    }
    // Whatever the effect, the answer is the same.
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

kit::com_ptr<IDropSource> make_drop_source() { return kit::make_com<drop_source, IDropSource>(); }
