#pragma once
// The file being edited: path, names, size and creation date as texts, pixel
// size and the image properties that the export writes back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Image.h"

namespace platform::imageio {
class PropertyDictionary;
}

namespace engine {

struct PhotoFile {
    std::string filePath;
    std::string fileName;       // last path component, extension included
    std::string fileExtension;
    int64_t width = 0;          // pixel size of the file's image; 0 when none
    int64_t height = 0;
    std::string fileSize = "0";  // bytes, "%llu"
    std::optional<std::string> fileCreationDate;  // "MMM-dd-yyyy hh:mm:s a"
    std::string fileContainerFolderName;
    platform::ImageRef thumbnailImg;  // nothing sets it
    // Properties of image 0 of the file; none when it has none.
    std::shared_ptr<const platform::imageio::PropertyDictionary> metaInfoDict;
    std::string fileURL;  // the same path string as filePath

    // Fills the record from the file at the path; a missing or unreadable
    // file gives size "0", no date, 0 × 0 and no properties.
    static PhotoFile initWithFileUrl(const std::string& path);
    // A copy of the properties of image 0 of the file, or none.
    static std::shared_ptr<const platform::imageio::PropertyDictionary> exifDict(const std::string& path);
};

}  // namespace engine
