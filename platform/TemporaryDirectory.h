#pragma once
// The program's private temporary folder: made on first use with mode 0700
// (mkdtemp under $XDG_RUNTIME_DIR or $TMPDIR or /tmp), one per running
// program, removed with its contents when the program exits normally.

#include <string>

namespace platform {

// The folder's path (no trailing slash); empty when it cannot be made.
std::string temporaryDirectory();
// A path for a file name inside the folder; empty when there is no folder.
std::string temporaryFilePath(const std::string& fileName);
// Removes everything inside the folder (only that folder). True on success.
bool emptyTemporaryDirectory();

}  // namespace platform
