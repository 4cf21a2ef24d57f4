// volume_stream: one file of a volume as a read-only IStream, read on demand
// through the volume's file reader; what a drop target pulls a file's bytes by.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "kit/com_ptr.h"
#include "views/win32/drag_reading.h"
#include "views/volume_list.h"
#include "volume/item_id.h"

// The views' volumes as objects that may outlive them see them: empty once the
// drives are gone, and asked again before every read.
using volume_watch = std::weak_ptr<const volume_list>;

struct stream_source {
    volume_watch volumes;
    std::int32_t partition_index = 0;
    item_id id;
    std::wstring name;  // what Stat names the stream
    // A drag's streams: how their reads are made while the drag lasts; none for the clipboard's.
    std::shared_ptr<drag_reading> reading;
};

// A stream at position 0; empty when the volume is gone or the inode cannot be opened.
kit::com_ptr<IStream> open_volume_stream(const stream_source& source);
