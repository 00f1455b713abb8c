#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>

#include "platform/imageio/ImageHeader.h"

using namespace platform::imageio;

namespace {

ImageHeader headerOf(const QByteArray& bytes) {
    return readImageHeader(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// A BMP file header and information header for an uncompressed picture,
// followed by `pixelBytes` bytes of pixels.
QByteArray bmp(int32_t width, int32_t height, uint16_t bitCount, int pixelBytes) {
    QByteArray b(54, '\0');
    auto le = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    le(10, 54, 4);
    le(14, 40, 4);
    le(18, uint32_t(width), 4);
    le(22, uint32_t(height), 4);
    le(26, 1, 2);
    le(28, bitCount, 2);
    return b + QByteArray(pixelBytes, '\x7f');
}

TEST(ImageHeader, BmpIsCompleteOnlyWithAllItsRows) {
    // 3 pixels of 24 bits are 9 bytes, padded to 12 a row.
    EXPECT_TRUE(headerOf(bmp(3, 2, 24, 24)).complete);
    EXPECT_FALSE(headerOf(bmp(3, 2, 24, 23)).complete);
    EXPECT_TRUE(headerOf(bmp(3, -2, 24, 24)).complete);  // stored top-down
    const ImageHeader h = headerOf(bmp(3, 2, 24, 24));
    EXPECT_EQ(h.type, ImageType::BMP);
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
}

// Headers whose sizes multiply past 64 bits, as the fuzzer made them: read
// as incomplete, without overflow.
TEST(ImageHeader, DamagedBmpSizesReadAsIncomplete) {
    EXPECT_FALSE(headerOf(bmp(INT32_MAX, INT32_MAX, 65535, 16)).complete);
    EXPECT_FALSE(headerOf(bmp(INT32_MAX, INT32_MIN, 65535, 16)).complete);
    for (const char* found : {"Qk2G/v/7AAAAAAAAAgAJAAEAAAA6Ly8ARk51bWIBAAAAAAAABmVyiVBORw==",
                              "Qk16AQAAAAkAAAAAAFJlZmVyZW5jZUJsYWNrV2hpTkc=",
                              "Qk2GAAAA1gAAACjDAAAADAACAAkAAQAAADovUACJUE5H"})
        EXPECT_FALSE(headerOf(QByteArray::fromBase64(found)).complete) << found;
}

}  // namespace
