#pragma once
// An error as the platform reports one: a domain and a code, a description
// for the user, the reason it happened, and the error beneath it, if any.

#include <memory>
#include <string>

namespace platform {

// The platform's own errors, with the codes it gives them.
inline constexpr const char* kPlatformErrorDomain = "NSCocoaErrorDomain";
inline constexpr long kFileReadNoSuchFileError = 260;
inline constexpr long kFileReadCorruptFileError = 259;
inline constexpr long kFileReadUnknownError = 256;
inline constexpr long kFileWriteUnknownError = 512;

struct Error {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;  // empty: none
    std::shared_ptr<const Error> underlyingError;
};

}  // namespace platform
