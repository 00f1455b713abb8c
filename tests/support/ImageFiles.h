#pragma once
// Image files made for tests: pictures written by Qt, metadata set by exiv2.

#include <QByteArray>
#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using Tags = std::vector<std::pair<std::string, std::string>>;

// A w×h picture, blue with a red block in its top-left corner (a quarter of
// each side) and a green one in its top-right corner, so every turn and
// mirror shows.
QImage markedImage(int w, int h);
// A w×h picture of a warm disc of the radius, centred on a cool, lightly
// textured ground: a subject with a clear edge.
QImage discImage(int w, int h, int radius);
// A w×h picture of fine grain over slow colour bands, with a warm disc of a
// third of the smaller side in its middle: any blur, shift or resize of a
// few pixels moves many of its pixels, and the disc gives a subject.
QImage texturedImage(int w, int h);
// The bytes of the image written by Qt in the format ("jpeg", "png",
// "tiff"...), then the tags set by exiv2 ("Exif.Image.Orientation" = "6";
// "Iptc.*" tags may repeat; "Xmp.*" ones go into the XMP packet). A
// thumbnail is embedded when asked.
QByteArray imageFileBytes(const QImage& image, const char* format, const Tags& tags = {}, bool withThumbnail = false);
// The image as a PICT file, written by GraphicsMagick: with a transparency
// channel where the image has one, a palette for an indexed one; empty on
// failure. (Its writer gives grey pictures a table of 65,536 colours that
// their 8-bit pixels index, so they are not written here.)
QByteArray pictFileBytes(const QImage& image);
// Writes bytes to a file in the program's temporary folder; the path.
std::string writeTempFile(const std::string& name, const QByteArray& bytes);
void writeFile(const std::string& path, const QByteArray& bytes);
QByteArray readFile(const std::string& path);
// The value exiv2 reads for a key in the bytes; empty when missing.
std::string exivValue(const QByteArray& fileBytes, const std::string& key);
bool hasExifThumbnail(const QByteArray& fileBytes);

}  // namespace testing_support
