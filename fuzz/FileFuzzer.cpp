// libFuzzer target for the readers that go by a file's extension: the input
// is written to a file named with the one extension this build was given
// (eps_fuzzer: "eps", pict_fuzzer: "pict"), and the file goes the road the
// editing screen takes: the displayed size, the upright load and the file
// record. Built like loader_fuzzer (see LoaderFuzzer.cpp); each runs from a
// copy of its own seed corpus, fuzz/corpus/eps or fuzz/corpus/pict, with a
// timeout above the PostScript's time limit:
//   build-fuzz/fuzz/eps_fuzzer /tmp/eps-corpus -timeout=30 -rss_limit_mb=4096 -max_len=65536
// The readers themselves (Ghostscript, GraphicsMagick) are not instrumented,
// so nothing guides the mutations into them: the mutator keeps the format's
// signature, so that most inputs reach the reader, and the number that did
// is printed at the end.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/imageio/ImageSource.h"

#ifndef VISTRANE_FUZZ_EXTENSION
#error "VISTRANE_FUZZ_EXTENSION names the extension the input is read under"
#endif

namespace {

constexpr std::string_view kExtension = VISTRANE_FUZZ_EXTENSION;
constexpr bool kPostScript = kExtension == "eps";
size_t reached = 0;

void sayReached() {
    std::fprintf(stderr, "%zu inputs went to the %s reader with a picture size\n", reached,
                 kPostScript ? "PostScript" : "PICT");
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// The signature back in place after the library's mutation: the first line
// of encapsulated PostScript, or a picture's version opcode after its
// 512-byte header and frame.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    static constexpr std::string_view line = "%!PS-Adobe-3.0 EPSF-3.0\n";
    const size_t least = kPostScript ? line.size() : 526;
    if (maxSize < least) return size;
    if (size < least) {
        std::memset(data + size, 0, least - size);
        size = least;
    }
    if (kPostScript && data[0] != 0xC5) std::memcpy(data, line.data(), line.size());
    if (!kPostScript && !(data[522] == 0x11 && data[523] == 0x01)) std::memcpy(data + 522, "\x00\x11\x02\xFF", 4);
    // A frame of 1 to 2048 pixels a side (top, left, bottom, right), so
    // that the picture is decoded rather than refused for its size.
    if (!kPostScript) {
        auto at = [&](size_t i) { return int(int16_t(uint16_t(data[i] << 8 | data[i + 1]))); };
        for (size_t i : {size_t(514), size_t(516)}) {
            const int from = at(i), to = at(i + 4), extent = to - from;
            if (extent < 1 || extent > 2048) {
                const int fixed = std::max(-32768, std::min(32767 - 2048, from)) + 1 + std::abs(extent) % 2048;
                data[i + 4] = uint8_t(uint16_t(fixed) >> 8), data[i + 5] = uint8_t(fixed & 0xFF);
            }
        }
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file per process, so that parallel jobs never share one.
    static const std::string path =
        platform::temporaryFilePath("input-" + std::to_string(getpid()) + "." VISTRANE_FUZZ_EXTENSION);
    static const bool told = std::atexit(sayReached) == 0;
    (void)told;
    if (path.empty()) return 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return 0;

    const auto source = platform::imageio::ImageSource::createWithFile(path);
    const bool named = source && source->type() == (kPostScript ? platform::imageio::ImageType::EPS
                                                                : platform::imageio::ImageType::PICT);
    engine::Utils& utils = engine::Utils::sharedUtils();
    const platform::Size displayed = utils.getImageOriginalSizeAtFilePathUrl(path);
    engine::PhotoFile::initWithFileUrl(path);
    // The loader accepts a gigapixel; the fuzzer decodes only what fits its
    // memory limit many times over.
    const double area = displayed.width * displayed.height;
    if (area <= 4096.0 * 4096.0) {
        reached += named && area > 0;
        utils.getImageWithFixedOrientionFromUrl(path);
    }
    return 0;
}
