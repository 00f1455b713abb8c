// libFuzzer target for the image loader: an image source over the input
// bytes, the properties of image 0 and the record made from them, the
// decode of image 0 turned upright, and those properties written back as
// metadata into a small JPEG, TIFF and PNG.
//
// Build the fuzzers with clang (the whole program is instrumented for
// addresses and undefined behaviour; CI's GCC build leaves this folder out):
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja \
//     -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTRANE_BUILD_FUZZ=ON \
//     -DVISTRANE_BUILD_TESTS=OFF -DVISTRANE_BUILD_BENCH=OFF
//   cmake --build build-fuzz -j4 --target loader_fuzzer metadata_fuzzer archive_fuzzer \
//     eps_fuzzer pict_fuzzer
// Run each from a copy of its seed corpus (fuzz/corpus/loader serves the
// metadata fuzzer too; eps_fuzzer and pict_fuzzer, FileFuzzer.cpp, have
// their own), here for ten minutes on four cores:
//   cp -r fuzz/corpus/loader /tmp/loader-corpus
//   build-fuzz/fuzz/loader_fuzzer /tmp/loader-corpus -max_total_time=600 \
//     -timeout=10 -rss_limit_mb=4096 -max_len=65536 -jobs=4 -workers=4
// A crash leaves its input as crash-<hash>; run the target on that file
// alone to reproduce it. build-fuzz/fuzz/fuzzer_seeds fuzz/corpus writes the
// seeds anew.

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "engine/ExifInfo.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/Orientation.h"

using namespace platform::imageio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto source = ImageSource::createWithData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!source) return 0;
    const auto properties = source->copyProperties();
    const engine::ExifInfo info = engine::ExifInfo::initWithDict(properties.get());

    // Pictures the loader accepts may still be large; the fuzzer decodes
    // only small ones, so that memory goes to finding faults.
    const QSize stored = source->pixelSize(0);
    if (stored.isValid() && int64_t(stored.width()) * stored.height() <= 4096 * 4096)
        if (platform::BitmapImageRef image = source->createImage(0))
            applyTurn(image->qImage(), uprightTurn(info.orientation));

    if (properties) {
        QImage pixels(8, 6, QImage::Format_RGBA8888_Premultiplied);
        pixels.fill(Qt::darkCyan);
        const platform::BitmapImage bitmap(pixels);
        for (const char* type : {"public.jpeg", "public.tiff", "public.png"})
            if (const QByteArray written = ImageDestination::encode(type, bitmap, properties.get()); !written.isEmpty())
                ImageSource::createWithData(written)->copyProperties();
    }
    return 0;
}
