// drop_source: the IDropSource of a drag out of the list: the left button's
// release drops, Escape or another button cancels, the system's cursors show.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "kit/com_ptr.h"

kit::com_ptr<IDropSource> make_drop_source();
