// The save road of the editing screen on a 24-megapixel photo: from the
// source file on disk through the reload, crop, quarter turn, mask and both
// chains to the JPEG written with the source's metadata. Peak memory is
// reported beside the time.

#include <benchmark/benchmark.h>

#include <QImage>

#include <exiv2/exiv2.hpp>

#include <sys/resource.h>

#include "bench/BenchPictures.h"
#include "engine/PhotoFile.h"
#include "platform/TemporaryDirectory.h"
#include "screen/MainScreenViewController.h"

namespace {

// A 6000 × 4000 photo-like JPEG with camera metadata, made once per run in
// the program's private temporary folder.
const std::string& sourcePath() {
    static const std::string path = [] {
        const std::string p = platform::temporaryFilePath("saveroad24mp.jpg");
        const platform::ImageRef picture = bench::photo(6000, 4000);
        if (!picture || !picture->bitmap().convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(p), "JPEG", 92))
            return std::string();
        auto image = Exiv2::ImageFactory::open(p);
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Acme";
        exif["Exif.Image.Model"] = "Cam 24";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
        image->writeMetadata();
        return p;
    }();
    return path;
}

void BM_SaveRoad24MP(benchmark::State& state) {
    using C = screen::MainScreenViewController;
    const std::string& source = sourcePath();
    if (source.empty()) return state.SkipWithError("no source photo");
    C::ExportInputs in;
    in.sourcePath = source;
    in.sourceSize = platform::Size(6000, 4000);
    in.destinationPath = platform::temporaryFilePath("saveroad24mp-saved.jpg");
    in.format = "jpeg";
    in.quality = 0.7;
    in.metadata = engine::PhotoFile::exifDict(source);
    in.isCroppApplied = true;
    in.croppedRect = platform::Rect(0.05, 0.05, 0.9, 0.9);
    in.rotate.angle = 90;
    in.mask = bench::ellipseMask(1200, 800);  // made at the preview's size, as the screen does
    in.snapshot = bench::everyStageOn();
    for (auto _ : state) {
        const C::ExportResult r = C::runExport(in);
        if (r.status != C::ExportStatus::Written) state.SkipWithError("the save failed");
        benchmark::DoNotOptimize(r.image);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRSS_MB"] = double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_SaveRoad24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
