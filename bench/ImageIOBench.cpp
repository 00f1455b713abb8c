// Loading and saving a 24-megapixel photo, beside OpenCV's own codecs on
// the same file in the same run; the lossless formats, read through their
// own libraries or here, beside OpenCV's reading of the same files.

#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <exiv2/exiv2.hpp>

#include <fcntl.h>
#include <unistd.h>

#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"

namespace {

// A 6000 × 4000 photo-like JPEG stored with orientation 6 and camera
// metadata, made once per run in the program's temporary folder.
const std::string& photoPath() {
    // The first caller pays for making the file and later ones get the stored path. The benchmarks
    // ask for it before their loops, so this work is never timed.
    static const std::string path = [] {
        const std::string p = platform::temporaryFilePath("photo24mp.jpg");
        cv::Mat noise(4000, 6000, CV_8UC3);
        cv::randu(noise, 0, 255);
        // Blurring spreads the noise over neighbouring pixels, giving soft grain instead of
        // independent random values.
        cv::GaussianBlur(noise, noise, cv::Size(0, 0), 2.5);
        cv::Mat ramp(4000, 6000, CV_8UC3);
        // The divisors keep both ramps within a byte: 5999 / 24 and 3999 / 16 both come to 249.
        for (int y = 0; y < ramp.rows; ++y)
            for (int x = 0; x < ramp.cols; ++x) ramp.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x / 24), uchar(y / 16), 128);
        cv::addWeighted(noise, 0.5, ramp, 0.5, 0, noise);
        cv::imwrite(p, noise, {cv::IMWRITE_JPEG_QUALITY, 92});
        // The metadata goes in after imwrite, which creates the file that Exiv2 opens here. The
        // changes stay in memory until writeMetadata.
        auto image = Exiv2::ImageFactory::open(p);
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // Orientation 6 means a quarter turn for display, so the stored 6000 × 4000 pixels show as
        // 4000 × 6000. The loading benchmarks check for width 4000 to prove that the turn was
        // made.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.Make"] = "Acme";
        exif["Exif.Image.Model"] = "Cam 24";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        exif["Exif.GPSInfo.GPSLatitude"] = "52/1 30/1 0/1";
        image->writeMetadata();
        return p;
    }();
    return path;
}

void BM_LoadJpeg24MP(benchmark::State& state) {
    const std::string& path = photoPath();
    for (auto _ : state) {
        platform::ImageRef image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path);
        if (!image || image->pixelsWide() != 4000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image);
    }
}

void BM_OpenCVImreadJpeg24MP(benchmark::State& state) {
    const std::string& path = photoPath();
    for (auto _ : state) {
        cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);  // applies the orientation too
        if (image.cols != 4000) state.SkipWithError("imread failed");
        benchmark::DoNotOptimize(image.data);
    }
}

// Reading the metadata and decoding the pixels happen before the loop. Each iteration times a
// whole save, from creating the destination to finalize, over the same output path.
void BM_SaveJpeg24MP(benchmark::State& state) {
    const std::string& path = photoPath();
    const engine::PhotoFile source = engine::PhotoFile::initWithFileUrl(path);
    const platform::BitmapImageRef stored = platform::imageio::ImageSource::createWithFile(path)->createImage(0);
    // The quality is set on a separate dictionary, which leaves the source's own properties as
    // they were read.
    platform::imageio::PropertyDictionary properties = *source.metaInfoDict;
    properties.set(platform::imageio::kLossyCompressionQuality, 0.7);
    const std::string out = platform::temporaryFilePath("saved24mp.jpg");
    for (auto _ : state) {
        auto destination = platform::imageio::ImageDestination::createWithFile(out, "public.jpeg");
        destination->addImage(stored, &properties);
        if (destination->finalize() != platform::imageio::ImageDestination::Result::Written)
            state.SkipWithError("save failed");
    }
}

// The reference for a safe save: OpenCV's write followed by the same sync
// to disk that the save does before it renames its file into place.
void BM_OpenCVImwriteJpeg24MP(benchmark::State& state) {
    // Ignoring the orientation keeps the pixels as stored, 6000 wide, and leaves the turn out of
    // this benchmark.
    const cv::Mat image = cv::imread(photoPath(), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    const std::string out = platform::temporaryFilePath("written24mp.jpg");
    for (auto _ : state) {
        if (!cv::imwrite(out, image, {cv::IMWRITE_JPEG_QUALITY, 70})) state.SkipWithError("imwrite failed");
        // imwrite gives back no descriptor, so the file is opened again for the sync. A read-only
        // descriptor is enough, because fsync flushes the file's data whichever descriptor wrote
        // it.
        const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("sync failed");
        if (fd >= 0) ::close(fd);
    }
}

// The photo's pixels as PNG, TIFF and BMP, written by OpenCV once per run.
const char* const kLosslessExtensions[] = {"png", "tiff", "bmp"};

// The format is an unchecked index into kLosslessExtensions, so it must be 0, 1 or 2. Each file is
// made on the first request for its format, and its path is kept for the OpenCV run that follows.
const std::string& losslessPath(int64_t format) {
    static std::string paths[3];
    std::string& p = paths[format];
    if (p.empty()) {
        const cv::Mat image = cv::imread(photoPath(), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        p = platform::temporaryFilePath(std::string("photo24mp.") + kLosslessExtensions[format]);
        cv::imwrite(p, image);
    }
    return p;
}

void BM_LoadLossless24MP(benchmark::State& state) {
    const std::string& path = losslessPath(state.range(0));
    state.SetLabel(kLosslessExtensions[state.range(0)]);
    for (auto _ : state) {
        platform::ImageRef image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path);
        // Width 6000 here, not 4000: the pixels were read without the turn before they were
        // written out again.
        if (!image || image->pixelsWide() != 6000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image);
    }
}

void BM_OpenCVImreadLossless24MP(benchmark::State& state) {
    const std::string& path = losslessPath(state.range(0));
    state.SetLabel(kLosslessExtensions[state.range(0)]);
    for (auto _ : state) {
        // IMREAD_UNCHANGED takes the channels and depth as the file has them, with no conversion
        // to colour and no turn.
        cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
        if (image.cols != 6000) state.SkipWithError("imread failed");
        benchmark::DoNotOptimize(image.data);
    }
}

}  // namespace

// The range 0 to 2 must match the entries of kLosslessExtensions.
BENCHMARK(BM_LoadLossless24MP)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVImreadLossless24MP)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVImreadJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time matters here, since waiting for the disk in fsync uses hardly any CPU time.
BENCHMARK(BM_OpenCVImwriteJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
