// libFuzzer target for the readers that parse file bytes themselves, before
// and beside the decoders: the header reader (signatures, JPEG segments, PNG
// chunks, BMP, GIF and JPEG 2000 boxes) and the metadata reader (EXIF, IPTC,
// XMP and the ICC profile's description). Much faster per input than
// loader_fuzzer, which also decodes. Built and run like loader_fuzzer (see
// LoaderFuzzer.cpp), from fuzz/corpus/loader.

#include <cstddef>
#include <cstdint>

#include "platform/imageio/ImageHeader.h"
#include "platform/imageio/Metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::imageio::readImageHeader(data, size);
    platform::imageio::PropertyDictionary properties;
    platform::imageio::metadata::read(data, size, properties);
    return 0;
}
