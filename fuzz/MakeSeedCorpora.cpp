// Writes the fuzzers' seed corpora, as kept in fuzz/corpus/: loader/ holds
// one small valid file per format and layout, some with camera metadata;
// archive/ holds the archived records a saved session holds.
//   fuzzer_seeds <folder>

#include <QDir>
#include <QPainter>

#include <cstdio>

#include "engine/BlendObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/CropObject.h"
#include "platform/imageio/ImageDestination.h"
#include "tests/support/ImageFiles.h"

using testing_support::imageFileBytes;

namespace {

QImage picture(int w, int h, QImage::Format format) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 160, 200));
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 40, 20));
    p.end();
    return image.convertToFormat(format);
}

const testing_support::Tags kCameraTags = {
    {"Exif.Image.Orientation", "6"},        {"Exif.Image.Make", "Acme"},
    {"Exif.Photo.ISOSpeedRatings", "100 200"}, {"Exif.Photo.FocalLength", "50/1"},
    {"Exif.Photo.UserComment", "charset=Ascii seed"}, {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"},
    {"Exif.GPSInfo.GPSLatitudeRef", "N"},   {"Iptc.Application2.Keywords", "seed"},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/loader";
    QDir().mkpath(QString::fromStdString(dir));
    auto save = [&](const std::string& name, const QByteArray& bytes) { testing_support::writeFile(dir + "/" + name, bytes); };
    const QImage rgb = picture(12, 9, QImage::Format_RGB32);
    save("rgb.jpg", imageFileBytes(rgb, "jpeg"));
    save("tagged.jpg", imageFileBytes(rgb, "jpeg", kCameraTags, true));
    save("grey.jpg", imageFileBytes(picture(12, 9, QImage::Format_Grayscale8), "jpeg"));
    save("alpha.png", imageFileBytes(picture(12, 9, QImage::Format_ARGB32), "png"));
    save("tagged.png", imageFileBytes(rgb, "png", kCameraTags));
    save("deep.png", imageFileBytes(picture(12, 9, QImage::Format_RGBA64), "png"));
    save("palette.png", imageFileBytes(picture(12, 9, QImage::Format_Indexed8), "png"));
    save("rgb.tiff", imageFileBytes(rgb, "tiff"));
    save("tagged.tiff", imageFileBytes(rgb, "tiff", kCameraTags));
    save("rgb.bmp", imageFileBytes(rgb, "bmp"));
    save("rgb.webp", imageFileBytes(rgb, "webp"));
    const platform::BitmapImage bitmap(picture(32, 32, QImage::Format_ARGB32));
    save("rgb.gif", platform::imageio::ImageDestination::encode("com.compuserve.gif", bitmap, nullptr));
    save("rgb.jp2", platform::imageio::ImageDestination::encode("public.jpeg-2000", bitmap, nullptr));

    const std::string archives = std::string(argv[1]) + "/archive";
    QDir().mkpath(QString::fromStdString(archives));
    auto archive = [&](const std::string& name, const auto& record) {
        platform::KeyedArchiver coder;
        record.encodeWithCoder(coder);
        const std::vector<unsigned char> bytes = coder.encodedData();
        testing_support::writeFile(archives + "/" + name,
                                   QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    };
    engine::CropObject crop;
    crop.cropRatioIndex = 3;
    crop.cropOrinetationIndex = 1;
    crop.cropRect = platform::Rect(10, 20, 300, 200);
    crop.cropContanerSize = platform::Size(800, 600);
    archive("crop", crop);
    engine::BlendObject blend;
    blend.topExposureAmount = 0.5f;
    blend.bottomWarmthAmount = -0.25f;
    archive("blend", blend);
    engine::CoreFilterObject filter = engine::CoreFilterObject::allAbsent();
    filter.dateString = "2026-01-01";
    filter.blurAmount = engine::BoxedFloat(12.5f);
    filter.isFavouriteOn = engine::BoxedBool(true);
    archive("filter", filter);
    return 0;
}
