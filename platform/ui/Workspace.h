#pragma once
// The desktop around the program: opening files and addresses in their
// default applications, file types, and the user's trash.

#include <string>
#include <vector>

namespace platform::ui {

class Workspace {
public:
    // Hands the file or the web address to the desktop; false when nothing
    // could take it.
    static bool openFile(const std::string& path);
    static bool openURL(const std::string& url);

    // Filename extensions (lower case, no dot) of the image files the
    // program reads: JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000, EPS and PICT.
    static const std::vector<std::string>& imageFileTypes();

    // Whether the file's type (by its name, then its contents) is an image.
    static bool isImageFile(const std::string& path);

    // The trash folders that can hold this path: the home trash
    // ($XDG_DATA_HOME/Trash) and the trash folders at the top of the path's
    // volume (.Trash/<uid> and .Trash-<uid>), canonical where they exist.
    static std::vector<std::string> trashFolders(const std::string& path);
    // Whether the path, made canonical (links resolved), lies inside one of
    // those trash folders. Case matters, as it does for the file system.
    static bool isInTrash(const std::string& path);
};

}  // namespace platform::ui
