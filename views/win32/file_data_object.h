// file_data_object: files and folders of the volumes as the shell takes them from
// a drag or the clipboard: descriptors (CFSTR_FILEDESCRIPTORW) with names, sizes
// and times, and each file's contents (CFSTR_FILECONTENTS) as a stream made when
// the target asks for it, so that nothing is extracted before the drop.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <memory>

#include "copy/copy_report.h"
#include "copy/export_list.h"
#include "copy/host_target_files.h"
#include "kit/com_ptr.h"
#include "views/win32/volume_stream.h"

// Longest path a descriptor holds, in UTF-16 units before its terminator.
inline constexpr std::size_t longest_descriptor_path = MAX_PATH - 1;

struct file_data {
    kit::com_ptr<IDataObject> object;  // empty when nothing could be offered
    std::size_t offered = 0;
    // The list's report, with the items whose paths no descriptor holds added.
    copy_report report;
    // A drag's: how the drop's reads are made while it lasts (none for the clipboard).
    std::shared_ptr<drag_reading> reading;
};

// The items of the list as one data object. It keeps the descriptors itself and
// reaches the volumes only through the watch: after the drives are gone it still
// names the items but refuses their contents. With zone_mark::internet it also
// offers CFSTR_ZONEIDENTIFIER, the Internet zone, which Explorer (Windows 8 on)
// writes as the Zone.Identifier of every file it makes from the contents. It
// offers async transfer (IDataObjectAsyncCapability): a target that takes it
// reads on its own thread. With a frame, the object is a drag's: a target that
// reads on the frame's thread reads through the data's drag_reading.
file_data make_file_data_object(export_list list, volume_watch volumes, zone_mark mark, HWND drag_frame = nullptr);
