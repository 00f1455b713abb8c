// libFuzzer target for the keyed archive decoder and the records read from
// it (crop, blend and filter settings): any bytes either fail to decode or
// give records whose archive reads back to the same records. Built and run
// like loader_fuzzer (see LoaderFuzzer.cpp), from fuzz/corpus/archive.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/BlendObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/CropObject.h"
#include "platform/KeyedArchive.h"

namespace {

template <typename Record>
std::vector<unsigned char> archived(const Record& record) {
    platform::KeyedArchiver coder;
    record.encodeWithCoder(coder);
    return coder.encodedData();
}

// Bytes rather than records are compared, so that a NaN read from the input
// compares equal to itself.
template <typename Record>
void checkRoundTrip(const platform::KeyedUnarchiver& coder) {
    const std::vector<unsigned char> once = archived(Record::initWithCoder(coder));
    const auto again = platform::KeyedUnarchiver::fromData(once);
    if (!again || archived(Record::initWithCoder(*again)) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto coder = platform::KeyedUnarchiver::fromData(std::vector<unsigned char>(data, data + size));
    if (!coder) return 0;
    checkRoundTrip<engine::CropObject>(*coder);
    checkRoundTrip<engine::BlendObject>(*coder);
    checkRoundTrip<engine::CoreFilterObject>(*coder);
    return 0;
}
