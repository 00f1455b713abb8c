#include "platform/imageio/ImageHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imageio/ByteReader.h"

namespace platform::imageio {

std::string typeIdentifier(ImageType type) {
    switch (type) {
        case ImageType::JPEG: return "public.jpeg";
        case ImageType::PNG: return "public.png";
        case ImageType::TIFF: return "public.tiff";
        case ImageType::BMP: return "com.microsoft.bmp";
        case ImageType::GIF: return "com.compuserve.gif";
        case ImageType::WebP: return "org.webmproject.webp";
        case ImageType::JPEG2000: return "public.jpeg-2000";
        case ImageType::EPS: return "com.adobe.encapsulated-postscript";
        case ImageType::PICT: return "com.apple.pict";
        case ImageType::Unknown: break;
    }
    return {};
}

namespace {

ImageType sniff(const Bytes& b) {
    if (b.startsWith(0, "\xFF\xD8\xFF")) return ImageType::JPEG;
    if (b.startsWith(0, "\x89PNG\r\n\x1A\n")) return ImageType::PNG;
    if (b.startsWith(0, std::string_view("II*\0", 4)) || b.startsWith(0, std::string_view("MM\0*", 4)) ||
        b.startsWith(0, std::string_view("II+\0", 4)) || b.startsWith(0, std::string_view("MM\0+", 4)))
        return ImageType::TIFF;
    if (b.startsWith(0, "BM")) return ImageType::BMP;
    if (b.startsWith(0, "GIF87a") || b.startsWith(0, "GIF89a")) return ImageType::GIF;
    if (b.startsWith(0, "RIFF") && b.startsWith(8, "WEBP")) return ImageType::WebP;
    if (b.startsWith(0, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)) || b.startsWith(0, "\xFF\x4F\xFF\x51"))
        return ImageType::JPEG2000;
    if (b.startsWith(0, "\xC5\xD0\xD3\xC6")) return ImageType::EPS;  // binary header before the PostScript
    if (b.startsWith(0, "%!PS-Adobe-")) {
        // Encapsulated only: the first line names the EPSF version.
        for (size_t i = 11; i < b.n && i < 80 && b.p[i] != '\n' && b.p[i] != '\r'; ++i)
            if (b.startsWith(i, " EPSF-")) return ImageType::EPS;
        return ImageType::Unknown;
    }
    // A picture file: 512 bytes of its own, the picture's size and frame,
    // then the version opcode (version 2, or version 1).
    if (b.startsWith(522, std::string_view("\0\x11\x02\xFF", 4)) || b.startsWith(522, "\x11\x01"))
        return ImageType::PICT;
    return ImageType::Unknown;
}

bool isStartOfFrame(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Where the entropy-coded data that starts at `from` ends: the next marker
// other than a restart marker or a stuffed zero byte (the end of the data
// when there is none).
size_t endOfCodedData(const Bytes& b, size_t from) {
    for (size_t i = from; i < b.n;) {
        const void* found = memchr(b.p + i, 0xFF, b.n - i);
        if (!found) break;
        size_t j = size_t(static_cast<const uint8_t*>(found) - b.p) + 1;
        while (j < b.n && b.p[j] == 0xFF) ++j;  // fill bytes
        if (j >= b.n) break;
        if (b.p[j] != 0x00 && !(b.p[j] >= 0xD0 && b.p[j] <= 0xD7)) return j - 1;
        i = j + 1;
    }
    return b.n;
}

// The markers up to the first scan give the frame; the scans after it are
// walked to their ends, for how much coded data the file holds.
void readJpeg(const Bytes& b, ImageHeader& h) {
    struct Component {
        uint32_t id, hs, vs;
        bool dcCoded = false;
    };
    std::vector<Component> components;
    int frames = 0;
    bool huffman = false, scanned = false;
    uint64_t codedBytes = 0;
    size_t at = 2;
    while (b.has(at, 2)) {
        if (b.p[at] != 0xFF) {
            // Lost sync: before the first scan, tell no more; after it, the
            // rest is taken for coded data rather than guessed short.
            if (!scanned) return;
            codedBytes += b.n - at;
            break;
        }
        const uint8_t marker = b.p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 && scanned) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (!b.has(at, 4)) break;
        const size_t len = b.be(at + 2, 2);
        if (len < 2) {
            if (scanned) codedBytes += b.n - at;
            break;
        }
        const size_t body = at + 4;
        if (isStartOfFrame(marker) && scanned) {
            ++frames;  // the first frame is the picture; a second one is damage
        } else if (isStartOfFrame(marker) && b.has(body, 6)) {
            h.depth = b.p[body];
            h.height = b.be(body + 1, 2);
            h.width = b.be(body + 3, 2);
            h.components = b.p[body + 5];
            h.colorModel = h.components == 1 ? "Gray" : h.components == 4 ? "CMYK" : "RGB";
            ++frames;
            huffman = marker < 0xC8;
            components.clear();
            for (int c = 0; c < h.components && b.has(body + 6 + 3 * size_t(c), 3); ++c) {
                const uint8_t sampling = b.p[body + 7 + 3 * size_t(c)];
                components.push_back({b.p[body + 6 + 3 * size_t(c)], uint32_t(sampling >> 4), uint32_t(sampling & 15)});
            }
        } else if (marker == 0xE0 && b.startsWith(body, std::string_view("JFIF\0", 5)) && b.has(body, 12)) {
            const int units = b.p[body + 7];
            const double x = b.be(body + 8, 2), y = b.be(body + 10, 2);
            if (x > 0 && y > 0 && (units == 1 || units == 2)) {
                h.dpiWidth = units == 1 ? x : x * 2.54;
                h.dpiHeight = units == 1 ? y : y * 2.54;
            }
        } else if (marker == 0xEE && b.startsWith(body, "Adobe")) {
            h.adobeMarker = true;
        } else if (marker == 0xDA) {
            if (!scanned) {
                // Entropy-coded data never holds FF D9, so an end marker
                // after the first scan means the data runs to its end.
                h.complete = memmem(b.p + at, b.n - at, "\xFF\xD9", 2) != nullptr;
                scanned = true;
            }
            // A scan whose spectral selection starts at 0 codes the DC
            // coefficients of its components.
            const size_t count = b.has(body, 1) ? b.p[body] : 0;
            if (b.has(body + 1 + 2 * count, 1) && b.p[body + 1 + 2 * count] == 0)
                for (size_t i = 0; i < count; ++i)
                    for (Component& c : components)
                        if (c.id == b.p[body + 1 + 2 * i]) c.dcCoded = true;
            const size_t data = at + 2 + len;
            if (data >= b.n) break;
            at = endOfCodedData(b, data);
            codedBytes += at - data;
            continue;
        }
        at += 2 + len;
    }
    if (!scanned) {
        h.complete = false;
        return;
    }
    // With Huffman coding each block's DC difference takes a code of at
    // least one bit in the scan that first codes it, so no whole picture
    // takes fewer bits than the blocks of its DC-coded components. AC scans
    // code whole runs of empty blocks in one code, and arithmetic coding
    // may spend far less than a bit on a block: neither gives a bound.
    if (frames != 1 || !huffman || h.width <= 0 || h.height <= 0) return;
    uint32_t hmax = 0, vmax = 0;
    for (const Component& c : components) hmax = std::max(hmax, c.hs), vmax = std::max(vmax, c.vs);
    uint64_t blocks = 0;
    for (const Component& c : components) {
        if (!c.dcCoded || c.hs == 0 || c.vs == 0) continue;
        const uint64_t w = (uint64_t(h.width) * c.hs + hmax - 1) / hmax, ht = (uint64_t(h.height) * c.vs + vmax - 1) / vmax;
        blocks += ((w + 7) / 8) * ((ht + 7) / 8);
    }
    h.codedDataShort = codedBytes * 8 < blocks;
}

void readPng(const Bytes& b, ImageHeader& h) {
    if (!b.startsWith(12, "IHDR")) return;
    h.width = b.be(16, 4);
    h.height = b.be(20, 4);
    h.depth = b.has(24, 1) ? b.p[24] : 0;
    const int colorType = b.has(25, 1) ? b.p[25] : -1;
    h.colorModel = (colorType == 0 || colorType == 4) ? "Gray" : "RGB";
    h.hasAlpha = colorType == 4 || colorType == 6;
    // Chunks up to the end chunk: without it the file was cut short.
    h.complete = false;
    bool pastHeader = false;
    for (size_t at = 8; b.has(at, 12);) {
        const size_t len = b.be(at, 4);
        if (b.startsWith(at + 4, "IEND")) {
            h.complete = true;
            break;
        }
        pastHeader |= b.startsWith(at + 4, "IDAT");
        if (!pastHeader && b.startsWith(at + 4, "tRNS")) h.hasAlpha = true;
        if (!pastHeader && b.startsWith(at + 4, "pHYs") && len >= 9 && b.has(at + 8, 9) && b.p[at + 16] == 1) {
            const double x = b.be(at + 8, 4), y = b.be(at + 12, 4);
            if (x > 0 && y > 0) {
                h.dpiWidth = x * 0.0254;
                h.dpiHeight = y * 0.0254;
            }
        }
        if (len > b.n) break;
        at += 12 + len;
    }
}

void readBmp(const Bytes& b, ImageHeader& h) {
    const uint32_t pixelsAt = b.le(10, 4), headerSize = b.le(14, 4);
    int64_t bitCount = 0, compression = 0;
    if (headerSize == 12) {
        h.width = b.le(18, 2);
        h.height = b.le(20, 2);
        bitCount = b.le(24, 2);
    } else if (headerSize >= 40) {
        h.width = int32_t(b.le(18, 4));
        h.height = int32_t(b.le(22, 4));
        if (h.height < 0) h.height = -h.height;  // stored top-down
        bitCount = b.le(28, 2);
        compression = b.le(30, 4);
        const double x = b.le(38, 4), y = b.le(42, 4);
        if (x > 0 && y > 0) {
            h.dpiWidth = x * 0.0254;
            h.dpiHeight = y * 0.0254;
        }
    } else {
        return;
    }
    h.depth = 8;
    h.colorModel = "RGB";
    const bool uncompressed = compression == 0 || compression == 3;
    if (uncompressed && h.width > 0 && h.height > 0 && bitCount > 0) {
        // Divided, not multiplied: a damaged header's sizes overflow the product.
        const int64_t stride = ((h.width * bitCount + 31) / 32) * 4;
        const int64_t available = int64_t(b.n) - int64_t(pixelsAt);
        h.complete = available >= 0 && h.height <= available / stride;
    }
}

// Blocks up to the end of the first image's data: a file cut before it
// has no whole picture.
void readGif(const Bytes& b, ImageHeader& h) {
    h.width = b.le(6, 2);
    h.height = b.le(8, 2);
    h.depth = 8;
    h.colorModel = "RGB";
    h.complete = false;
    const uint8_t flags = b.has(10, 1) ? b.p[10] : 0;
    size_t at = 13 + ((flags & 0x80) ? 3 * (size_t(2) << (flags & 7)) : 0);
    auto skipSubBlocks = [&](size_t& pos) {
        while (b.has(pos, 1) && b.p[pos] != 0) pos += 1 + b.p[pos];
        if (!b.has(pos, 1)) return false;
        ++pos;
        return true;
    };
    while (b.has(at, 1)) {
        const uint8_t kind = b.p[at];
        if (kind == 0x21) {  // extension: label, then sub-blocks
            at += 2;
            if (!skipSubBlocks(at)) return;
        } else if (kind == 0x2C) {  // image: descriptor, colour table, code size, data
            if (!b.has(at, 10)) return;
            const uint8_t local = b.p[at + 9];
            at += 10 + ((local & 0x80) ? 3 * (size_t(2) << (local & 7)) : 0) + 1;
            h.complete = skipSubBlocks(at);
            return;
        } else {
            return;
        }
    }
}

// The image size from a JPEG 2000 codestream's SIZ segment: the extent the
// decoder allocates, whatever a file box says.
void readCodestream(const Bytes& b, size_t at, ImageHeader& h) {
    if (!b.startsWith(at, "\xFF\x4F\xFF\x51") || !b.has(at + 4, 38)) return;
    const int64_t xsiz = b.be(at + 8, 4), ysiz = b.be(at + 12, 4);
    const int64_t xo = b.be(at + 16, 4), yo = b.be(at + 20, 4);
    h.width = xsiz > xo ? xsiz - xo : 0;
    h.height = ysiz > yo ? ysiz - yo : 0;
    h.components = int(b.be(at + 40, 2));
    h.colorModel = h.components < 3 ? "Gray" : "RGB";
}

void readJpeg2000(const Bytes& b, ImageHeader& h) {
    if (b.startsWith(0, "\xFF\x4F")) return readCodestream(b, 0, h);
    for (size_t at = 0; b.has(at, 8);) {
        uint64_t len = b.be(at, 4);
        size_t head = 8;
        if (len == 1) {
            if (!b.has(at, 16)) return;
            len = (uint64_t(b.be(at + 8, 4)) << 32) | b.be(at + 12, 4);
            head = 16;
        } else if (len == 0) {
            len = b.n - at;  // the last box runs to the end
        }
        if (b.startsWith(at + 4, "jp2c")) return readCodestream(b, at + head, h);
        if (len < head || len > b.n - at) return;
        at += size_t(len);
    }
}

// The PostScript's place, and the first bounding box comment that gives
// four numbers ("(atend)" ones defer to a later comment).
void readEps(const Bytes& b, ImageHeader& h) {
    size_t begin = 0, length = b.n;
    if (b.startsWith(0, "\xC5\xD0\xD3\xC6")) {
        begin = b.le(4, 4);
        length = b.le(8, 4);
        if (!b.has(begin, length) || !b.startsWith(begin, "%!PS-Adobe-")) return;
    }
    h.postScriptOffset = begin;
    h.postScriptLength = length;
    const std::string_view text(reinterpret_cast<const char*>(b.p + begin), length);
    const std::string_view key = "%%BoundingBox:";
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
        const size_t end = text.find_first_of("\r\n", at);
        const std::string line(text.substr(at + key.size(), (end == std::string_view::npos ? text.size() : end) - at - key.size()));
        double llx, lly, urx, ury;
        char extra;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %c", &llx, &lly, &urx, &ury, &extra) < 4) continue;
        if (!(urx > llx && ury > lly) || !std::isfinite(urx - llx) || !std::isfinite(ury - lly)) return;
        h.boundingX = llx;
        h.boundingY = lly;
        h.width = int64_t(std::ceil(std::min(urx - llx, 1e9)));
        h.height = int64_t(std::ceil(std::min(ury - lly, 1e9)));
        h.colorModel = "RGB";
        h.depth = 8;
        h.hasAlpha = true;
        return;
    }
}

// The picture frame after the 512-byte file header: top, left, bottom, right.
void readPict(const Bytes& b, ImageHeader& h) {
    auto signed16 = [&](size_t at) { return int64_t(int16_t(uint16_t(b.be(at, 2)))); };
    const int64_t top = signed16(514), left = signed16(516), bottom = signed16(518), right = signed16(520);
    if (right <= left || bottom <= top) return;
    h.width = right - left;
    h.height = bottom - top;
    h.colorModel = "RGB";
    h.depth = 8;
}

}  // namespace

ImageHeader readImageHeader(const uint8_t* data, size_t size) {
    const Bytes b{data, size};
    ImageHeader h;
    h.type = sniff(b);
    switch (h.type) {
        case ImageType::JPEG: readJpeg(b, h); break;
        case ImageType::PNG: readPng(b, h); break;
        case ImageType::BMP: readBmp(b, h); break;
        case ImageType::GIF: readGif(b, h); break;
        case ImageType::JPEG2000: readJpeg2000(b, h); break;
        case ImageType::EPS: readEps(b, h); break;
        case ImageType::PICT: readPict(b, h); break;
        case ImageType::TIFF:
        case ImageType::WebP:
        case ImageType::Unknown: break;
    }
    return h;
}

}  // namespace platform::imageio
