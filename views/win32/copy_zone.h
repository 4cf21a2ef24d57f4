// copy_zone: whether the files a copy writes carry the Zone.Identifier stream of
// a file from another computer, so that SmartScreen and Protected View treat them
// as from the Internet zone.
#pragma once
#include <string>

#include "copy/host_target_files.h"
#include "views/win32/modern_view_settings.h"

// Whether the volume that holds `folder` (UTF-8 or ANSI, as a copy's target is
// given) keeps named streams. FAT and exFAT keep none, and where a volume keeps
// none a stream's name may be taken as a file's (Wine's folders).
bool keeps_named_streams(const std::string& folder);

// The mark for the files of a copy into `folder`: the zone unless the settings
// turn it off for copies (null settings: marked) or the volume keeps no streams.
zone_mark zone_mark_of_copies(const modern_view_settings* settings, const std::string& folder);

// The mark that a drag or the clipboard offers its drop target, which writes the files.
zone_mark zone_mark_of_offers(const modern_view_settings* settings);
