// libFuzzer target for the readers that go by a file's extension: the input
// is written to a file named with the one extension this build was given
// (eps_fuzzer: "eps", pict_fuzzer: "pict"), and the file goes the road the
// editing screen takes: the displayed size, the upright load and the file
// record. Built like loader_fuzzer (see LoaderFuzzer.cpp); each runs from a
// copy of its own seed corpus, fuzz/corpus/eps or fuzz/corpus/pict, with a
// timeout above the PostScript's time limit:
//   build-fuzz/fuzz/eps_fuzzer /tmp/eps-corpus -timeout=30 -rss_limit_mb=4096 -max_len=65536

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"

#ifndef VISTRANE_FUZZ_EXTENSION
#error "VISTRANE_FUZZ_EXTENSION names the extension the input is read under"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file per process, so that parallel jobs never share one.
    static const std::string path =
        platform::temporaryFilePath("input-" + std::to_string(getpid()) + "." VISTRANE_FUZZ_EXTENSION);
    if (path.empty()) return 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return 0;

    engine::Utils& utils = engine::Utils::sharedUtils();
    const platform::Size displayed = utils.getImageOriginalSizeAtFilePathUrl(path);
    engine::PhotoFile::initWithFileUrl(path);
    // The loader accepts a gigapixel; the fuzzer decodes only what fits its
    // memory limit many times over.
    if (displayed.width * displayed.height <= 4096.0 * 4096.0) utils.getImageWithFixedOrientionFromUrl(path);
    return 0;
}
