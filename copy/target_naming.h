// target_naming: how a volume's names and the folder a user gave are written
// in the paths a copy hands to its target file system.
#pragma once
#include <string>
#include <string_view>

class target_naming {
public:
    virtual ~target_naming() = default;
    // One name component of the volume as one name in its target folder.
    virtual std::string component(std::string_view volume_name) = 0;
    // The folder the user gave, as the copy's paths begin.
    virtual std::string folder(const std::string& given) = 0;
};
