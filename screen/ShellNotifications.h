#pragma once
// The notices the application shell posts and the editing screen observes,
// named once here so both sides use the same names.

namespace screen {

// Menu choices (no object).
inline constexpr const char* kNotificationOpenPhotoFromMenuTapped = "notificationOpenPhotoFromMenuTapped";
inline constexpr const char* kNotificationClosePhotoFromMenuTapped = "notificationClosePhotoFromMenuTapped";
inline constexpr const char* kNotificationSavePhotoFromMenuTapped = "notificationSavePhotoFromMenuTapped";

// The main window, announced once the screen is installed in it.
inline constexpr const char* kNotificationSetupHeader = "notificationSetupHeader";
inline constexpr const char* kWindowObjectKey = "WINDOW_OBJECT";  // user info: the main window

// The first image's path (object: the path).
inline constexpr const char* kNotificationLoadInitialImage = "notificationLoadInitialImage";

// The main window's live resize steps and their end.
inline constexpr const char* kNotificationWindowResized = "notificationWindowResized";
inline constexpr const char* kNotificationWindowEndResizing = "notificationWindowEndResizing";

}  // namespace screen
