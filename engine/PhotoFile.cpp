/*
 * Fills one record from separate sources: the file system for size and date, the path text for the
 * names, and the image source and ExifInfo for pixels and properties. A source that yields nothing
 * leaves its fields at their defaults while the others still fill theirs.
 */
#include "engine/PhotoFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <filesystem>

#include "engine/ExifInfo.h"
#include "platform/imageio/ImageSource.h"

namespace engine {

namespace {

// The path without trailing slashes, so "a/b/" names "b".
std::filesystem::path trimmed(const std::string& path) {
    // The loop below stops at one character, so "/" stays the root.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

PhotoFile PhotoFile::initWithFileUrl(const std::string& path) {
    PhotoFile file;
    const QFileInfo info(QString::fromStdString(path));
    const bool attributesRead = !path.empty() && info.exists();
    if (attributesRead) file.fileSize = std::to_string((unsigned long long)info.size());

    // For "/a/trip/cat.raw.jpg" the folder is "trip", the name "cat.raw.jpg" and the extension
    // "jpg".
    const std::filesystem::path p = trimmed(path);
    file.fileContainerFolderName = p.parent_path().filename().string();
    file.fileURL = file.filePath = path;
    const std::string extension = p.extension().string();
    // The path library keeps the dot in the extension, so it is cut off; a name like ".jpg" has
    // none.
    file.fileExtension = extension.empty() ? "" : extension.substr(1);
    file.fileName = p.filename().string();

    if (attributesRead) {
        // Where the file system keeps no creation time, the last change is
        // the nearest it has.
        const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        file.fileCreationDate = QLocale::system().toString(created, "MMM-dd-yyyy hh:mm:s AP").toStdString();
    }

    if (auto source = platform::imageio::ImageSource::createWithFile(path)) {
        // Later sizes overwrite earlier ones, width and height separately, so the last positive
        // value of each stays.
        for (const QSize size : source->pixelSizes()) {
            if (size.width() > 0) file.width = size.width();
            if (size.height() > 0) file.height = size.height();
        }
    }
    file.metaInfoDict = exifDict(path);
    return file;
}

std::shared_ptr<const platform::imageio::PropertyDictionary> PhotoFile::exifDict(const std::string& path) {
    return ExifInfo::exifForFile(path);
}

}  // namespace engine
