#pragma once
// The engine's shared utility object: conversions, geometry and drawing,
// filter chains, loading and writing, watermark burn-in. Reached through
// Utils::sharedUtils(); its operations return new images and leave their
// inputs alone unless they say otherwise.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/AddWatermarkObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/FilterStage.h"
#include "engine/RotateObject.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/text/Font.h"

namespace platform::ui {
class Button;
class View;
class Window;
}

namespace engine {

class ProgressHud;

// A copy of an image's pixels that owns its memory: rows of 8-bit RGBA
// (premultiplied), top row first, bytesPerRow apart.
struct PixelBytes {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;

    bool empty() const { return bytes.empty(); }
    const unsigned char* pixel(int x, int rowFromTop) const {
        return bytes.data() + size_t(rowFromTop) * size_t(bytesPerRow) + 4 * size_t(x);
    }
};

class Utils {
public:
    // Made on first use, thread-safely; lives until the program ends.
    static Utils& sharedUtils();

    // ---- Conversions (UtilsConversions.cpp)

    // The image's bitmap; none for an image without pixels.
    platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image);
    // A copy of the image's pixel bytes; empty for an image without pixels.
    PixelBytes NSImageToCharByteArray(const platform::ImageRef& image);

    // ---- Geometry and drawing (UtilsGeometry.cpp)

    // A new image of the size with the image scaled into it; none for an
    // image that cannot be drawn. Side effect, which callers rely on: the
    // given image's own size becomes newSize. Callers that share the image
    // with another thread pass their own copy.
    platform::ImageRef scaleImage(const platform::ImageRef& image, platform::Size newSize);
    // The rectangle (in the image's points, y up) as a new image; the image
    // itself when it cannot be drawn or has an empty side. An empty
    // rectangle gives a new image of its size that holds no pixels.
    platform::ImageRef cropImage_toRect(const platform::ImageRef& image, const platform::Rect& rect);
    // Largest size of the same aspect that fits the box, in 32-bit float steps.
    platform::Size getAspectFitModeSizeWithsize(platform::Size size, platform::Size toSize);
    platform::Size aspectFitSizeWithMaxSize(platform::Size size, double scaledWidth);
    platform::Size aspectFitSizeWithMaxHeight(platform::Size size, double scaledHeight);
    // The aspect-fit scale factor of a size in a box less the padding.
    float scaleToAspectFit(platform::Size size, platform::Size into, float padding);
    // Fractions of a container <-> points.
    platform::Rect convertedRectToFrameBase(const platform::Rect& rect, platform::Size contanerSize);
    platform::Rect convertedRectToPercentBase(const platform::Rect& rect, platform::Size contanerSize);
    platform::Point convertedPointToFrameBase(platform::Point point, platform::Size contanerSize);
    platform::Point convertedPointToPercentBase(platform::Point point, platform::Size contanerSize);
    // Flips (horizontal first), then turns by the quarter and fine angles
    // onto a canvas of the turned bounds. Neither keeps the size when the
    // angle is not a multiple of 90 degrees.
    platform::ImageRef applyRotateAndFlipFilterOnimage(const platform::ImageRef& image, const RotateObject& filterobj);
    platform::ImageRef applyRotateAndFlipFilterOnimageWithoutChangingSize(const platform::ImageRef& image,
                                                                         const RotateObject& filterobj);
    // Turns clockwise by the angle onto a canvas of the turned bounds; the
    // image itself for an angle of 0 or an empty image.
    platform::ImageRef rotateImagedByDegreesWithoutChangingSize(double degrees, const platform::ImageRef& image);
    // New images of the size filled with the colour (a path fill and a rect
    // fill; the results are the same).
    platform::ImageRef getTansparentImageWithSize(platform::Size size, const platform::Color& color);
    platform::ImageRef getTransparentImageWithSize(platform::Size size, const platform::Color& withColor);
    // A copy drawn with the opacity factor; the image itself when empty.
    platform::ImageRef getTransparentImageFromImage(const platform::ImageRef& image, float withFactor);

    // ---- Filter chains and mask composition

    // Filter images and renders (UtilsFilterImages.cpp).

    // The image as a filter image of extent (0, 0, W, H) in its points
    // (pixels rescaled when the bitmap has another size); none for an image
    // without pixels.
    static platform::filters::FilterImageRef getCIImageFromNSImage(const platform::ImageRef& image);
    // A new image of the size with the rectangle `fromRect` of the filter
    // image drawn at `atPoint`; none for a none image or an extent with a side
    // of exactly 0.
    platform::ImageRef getDrawedImage(const platform::filters::FilterImageRef& image, platform::Size withSize,
                                      platform::Point atPoint, const platform::Rect& fromRect);
    // The filter's output rendered over exactly its extent, as a new image
    // of the size; none when the filter has no (or an unbounded) output.
    platform::ImageRef imageFromContext_withFilter_size(const platform::filters::FilterContext& context,
                                                        const platform::filters::FilterRef& withFilter,
                                                        platform::Size size);
    // The filter lets go of its input images ("inputImage" and the
    // background, target and mask images it has); a none filter is ignored.
    void clearAllInPutParametersFromcurrentFilter(const platform::filters::FilterRef& filter);

    // The chains (UtilsFilterChains.cpp). The URL is ignored (callers pass
    // none). Strengths are per mille of the source's width; each chain
    // renders exactly the source rectangle, W × H points, or none when the
    // source has no pixels.

    // The background picture: blur, zoom blur with an optional twist,
    // contrast and saturation, highlights, warmth.
    platform::ImageRef applyfilterOnBlurImage(const platform::ImageRef& image, const std::optional<std::string>& imageURL,
                                              const CoreFilterObject& filterParameters);
    // The in-focus picture: brightness and vividness, sharpening, warmth, clarity.
    platform::ImageRef applyfilterOnInFocusImage(const platform::ImageRef& image,
                                                 const std::optional<std::string>& imageURL,
                                                 const CoreFilterObject& filterParameters);
    // The source blurred by the blur amount only.
    platform::ImageRef applyBlurfilterOnMaskImage(const platform::ImageRef& image,
                                                  const std::optional<std::string>& imageURL,
                                                  const CoreFilterObject& filterParameters);
    // The source's filter image run through the stages (none when a stage
    // gives no output); the last filter that ran is left in lastFilter.
    static platform::filters::FilterImageRef filterImageThroughStages(const platform::filters::FilterImageRef& source,
                                                                      const std::vector<FilterStage>& stages,
                                                                      platform::filters::FilterRef* lastFilter = nullptr);
    // The background picture's filter image for the settings: the stages
    // below, then the finishing stages (per-pixel ones the caller adds).
    // Under a wide Gaussian the zoom, the colour and the finishing stages
    // run on a grid two or four times coarser, which the twist reads back
    // at full size, within a step or two of the stages at full size. With
    // an edge inset (pixels) the clamp extends the picture as seen that far
    // inside its edges (imageByClampingToExtent). The twist's radius, the
    // same in points at every size, is multiplied by the vortex scale.
    static platform::filters::FilterImageRef backgroundFilterImage(
        const platform::filters::FilterImageRef& source, const CoreFilterObject& filterParameters, platform::Size size,
        platform::filters::FilterRef* lastFilter = nullptr, const std::vector<FilterStage>& finishing = {},
        platform::Size edgeInset = {}, double vortexScale = 1);
    // The stages each chain runs for the settings on a source of the size.
    static std::vector<FilterStage> blurImageStages(const CoreFilterObject& filterParameters, platform::Size size);
    static std::vector<FilterStage> inFocusImageStages(const CoreFilterObject& filterParameters, platform::Size size);
    static std::vector<FilterStage> maskImageStages(const CoreFilterObject& filterParameters, platform::Size size);

    // The overlay scaled to the base's size and laid over it, a new image of
    // the base's size. Side effect, as with scaleImage: the overlay's own size
    // becomes the base's. The base itself when the overlay cannot be drawn.
    platform::ImageRef addImageToBg(const platform::ImageRef& image, const platform::ImageRef& withImage);

    // ---- Loading and writing (UtilsLoading.cpp)

    // The file's picture upright (EXIF orientation applied), in colour, at
    // its displayed pixel size in points; none when it cannot be read, after
    // "Image source is NULL." or "Image not created from image source." (with
    // the reason before it) on standard error.
    platform::ImageRef getImageWithFixedOrientionFromUrl(const std::string& path);
    // The displayed pixel size (stored width and height exchanged for
    // orientations 5..8); 0 × 0 when the file's properties cannot be read.
    platform::Size getImageOriginalSizeAtFilePathUrl(const std::string& path);
    // The loader's first step: the upright picture of point size minWidth ×
    // minHeight scaled to that width, or the stored pixels as they are for
    // orientation 1; none as above.
    platform::ImageRef getImageFromFile(const std::string& path, float minWidth, float minHeight);
    // A colour copy of a grey image (any image is drawn into a new RGBA one).
    platform::ImageRef convertGraycolorModelToRgb(const platform::ImageRef& image);

    enum SaveFormat {
        SaveFormatJPEG = 0,  // quality 0.7
        SaveFormatTIFF,      // LZW
        SaveFormatBMP,
        SaveFormatGIF,
        SaveFormatPNG,
        SaveFormatJPEG2000,
    };
    // Writes the bitmap in the format of the index (0 JPEG, 1 TIFF, 2 BMP,
    // 3 GIF, 4 PNG, 5 JPEG 2000) through a temporary file beside the path,
    // renamed into place. False, and nothing written, for an unknown index,
    // a missing bitmap or a path that cannot be written. Takes over the
    // caller's reference to the bitmap.
    bool saveImageInSelectedFormat(int formatIndex, const std::string& filePath, platform::BitmapImageRef imageRef);

    // ---- Text watermarks

    // A new image of the same size with the watermark burnt in (see
    // placeWatermark for where): the text in the record's font, colour at the
    // record's opacity, filled and outlined in the stroke colour, aligned,
    // over its background box, all turned about the box's centre. The image
    // itself when it is none or has a side of 0 or less. The URL is not read.
    platform::ImageRef addWaterMarkToImage(const platform::ImageRef& image, const std::string& imageURL,
                                           const AddWatermarkObject& filterParam);
    // Adds to the view a plain label of the watermark (not turned, no
    // outline, no background): its box on the view moved 8 points left and
    // made 16 narrower, the record's font at its size fraction of the view's
    // height, colour at the record's opacity, alignment, and the whole label
    // at that opacity again. Nothing for no view or a view with a side of 0
    // or less. Main thread.
    void addWatermarksLabelOnView(platform::ui::View* view, const AddWatermarkObject& filterParam);
    // The font's face at the size that makes the text fill the area in one
    // direction and fit in the other; the font itself for an empty text.
    platform::Font fontSizedForAreaSize(platform::Size areaSize, const std::string& withString,
                                        const platform::Font& usingFont);

    // ---- Controls (UtilsControls.cpp)

    // The button's title becomes the text in the colour, centred, in the
    // text system's default font (Helvetica 12) rather than the button's
    // own. A null button is ignored.
    void setButtonTitleFor(platform::ui::Button* button, const std::string& toString,
                           const platform::Color& withColor);

    // ---- Tiling, borders and pixel buffers (UtilsImageTiling.cpp)

    // Tiles of (W / columns) × (H / rows) points (truncated), row by row
    // from the bottom, each row left to right; the remainder is dropped.
    // Empty for no image or a count of 0.
    std::vector<platform::ImageRef> splitImagesIntoSubImagesWithImage(const platform::ImageRef& image,
                                                                      uint64_t numberOfRows,
                                                                      uint64_t numberOfColumns);
    // The images laid out as the split lays them, each scaled into a tile of
    // the last image's size. None for counts below 1, a list shorter than
    // rows × columns, or a missing image in it.
    platform::ImageRef constructImageWithPatchArray(const std::vector<platform::ImageRef>& array, int64_t rows,
                                                    int64_t columns);
    // The picture inside a border of b points mirrored from its edges, the
    // corners clear: (int(W) + 2b) × (int(H) + 2b) points. The image itself
    // when it cannot be drawn; none for a negative border or one wider than
    // the picture's shorter side.
    platform::ImageRef addBorderToImage(const platform::ImageRef& image, int borderWidth);
    // The bitmap's bytes as 32-bit words (rows of its bytes per row, top
    // first); empty for an image without pixels.
    std::vector<uint32_t> NSImageToIntByteArray(const platform::ImageRef& image);
    // An opaque image of width × height points from 3 bytes a pixel (red,
    // green, blue; rows top first, no padding). None for a side below 1 or
    // a buffer shorter than width × height × 3.
    platform::ImageRef convertBitmapRGBA8ToNSImage(std::span<const unsigned char> buffer, int withWidth,
                                                   int withHeight);
    // The bitmap drawn without alpha (over black), as an image of the size;
    // none for an image without pixels.
    platform::ImageRef removeAlphaChannelFromImage(const platform::ImageRef& image, platform::Size size);
    // A new image of inRect's size: the base drawn into inRect (its origin
    // counts), then the overlay into overlayRect. None for an empty size.
    platform::ImageRef getImageByDrawingOnImage(const platform::ImageRef& image, const platform::Rect& inRect,
                                                const platform::ImageRef& overlayImage,
                                                const platform::Rect& overlayRect);
    // The rectangle copied out (clear pixels replace); the image itself for
    // a rectangle with a side of 0 or less.
    platform::ImageRef cropImage_cropRect(const platform::ImageRef& image, const platform::Rect& cropRect);
    // Turned clockwise by the angle and shrunk to fit a frame of the
    // image's own size, the uncovered corners clear; the image itself for
    // angle 0 or an empty image.
    platform::ImageRef rotateImagedByDegrees(double degrees, const platform::ImageRef& image);
    // The picture re-encoded as JPEG at the factor (0..1); none when it
    // cannot be encoded.
    platform::ImageRef compressImage(const platform::ImageRef& image, float byFactor);
    // The file's picture written in the format of the index to a temporary
    // file of the program's own and read back; none when the file cannot be
    // read or the index writes nothing. The temporary file is removed.
    platform::ImageRef getConvertedImageFromImageAtFilePath(const std::string& filePath, int64_t outputRepType);
    // The view as it draws now, an image of its bounds size; none for a
    // missing or empty view.
    platform::ImageRef screenShotOfImageView(platform::ui::View* view);

    // ---- Filter-image helpers (UtilsCoreImage.cpp)

    // The image as a filter image at its bitmap's pixel size (not rescaled).
    platform::filters::FilterImageRef ciImageFromNSImage(const platform::ImageRef& image);
    // A platform image of the filter image's extent size holding it, drawn
    // now; none for a none or unbounded image.
    platform::ImageRef imageFromCIImage(const platform::filters::FilterImageRef& image);
    // The mask's rectangle (0, 0, size) mirrored top to bottom and drawn
    // over the mask itself, which is returned: where the mirrored picture is
    // clear the mask keeps what it had. Unchanged when it cannot be drawn
    // or the size is empty; none for none. Nothing else may draw or read
    // the mask meanwhile.
    platform::ImageRef transFormMaskImage(const platform::ImageRef& image, platform::Size size);
    // The mask twisted by a vortex of angle 90 and radius 50 whose centre is
    // the settings' zoom centre as stored (a fraction, read as points, so
    // only the lower-left corner turns); the mask itself when the twist is
    // 0, negative or not a number. Any positive twist gives the same vortex;
    // the URL is ignored.
    platform::ImageRef applyfilterOnMaskImage(const platform::ImageRef& image,
                                              const std::optional<std::string>& imageURL,
                                              const CoreFilterObject& filterParameters);
    // The filter image under a black overlay blend of the alpha (darker
    // shadows, kept highlights); the last float plays no part.
    platform::filters::FilterImageRef addTransparentImageOnImage(const platform::filters::FilterImageRef& image,
                                                                 float alpha, float blur);
    // The image with the overlay's shape cut out: A × (1 − overlay alpha).
    platform::ImageRef substractOverlayImageFromImage(const platform::ImageRef& image,
                                                      const platform::ImageRef& overlayImage);
    // A new image of the size with the part fromRect of the filter image
    // drawn into inRect; clear where the filter image has nothing.
    platform::ImageRef getDrawedImage_WithSize_InRect_FromRect(const platform::filters::FilterImageRef& image,
                                                               platform::Size withSize, const platform::Rect& inRect,
                                                               const platform::Rect& fromRect);
    platform::Rect cgRectWithCiVector(const platform::filters::Vector& vector);
    platform::Point cgPointWithCiVector(const platform::filters::Vector& vector);
    platform::filters::Vector ciVectorWithCGRect(const platform::Rect& rect);
    // The rectangle moved so that its centre is the outer rectangle's.
    static platform::Rect centerRect(const platform::Rect& rect, const platform::Rect& inRect);

    // ---- Files, views, windows and text (UtilsViews.cpp)

    // Removes the one file at the path (never a folder); false when nothing
    // was removed.
    bool deleteFileAtPath(const std::string& path);
    // Empties the program's private temporary folder (and no other); false
    // when something in it could not be removed.
    bool cleanAllFilesFromTempDirectory();
    // Every control inside the view, depth first, enabled or disabled, and
    // every subview redisplayed; the view itself is left alone.
    void setSubViewsEnabledOfView(platform::ui::View* view);
    void setSubViewsDisabledOfView(platform::ui::View* view);
    void enableSubViewsForView(platform::ui::View* view) { setSubViewsEnabledOfView(view); }
    void disableSubViewsForView(platform::ui::View* view) { setSubViewsDisabledOfView(view); }
    // One progress overlay at a time: showing it over a view hides and
    // removes the one shown before. Main thread only.
    void showProgressHudOnView(platform::ui::View* view);
    void hideProgressHud();
    void hideAllProgressHudOfView(platform::ui::View* view);
    // The overlay shown now, or null.
    ProgressHud* progressHud() const;
    // True when the whole text is an e-mail address (letters of either case,
    // digits and the usual signs before the "@"; dotted labels or a bracketed
    // address after it).
    static bool validateEmail(const std::string& text);
    // "yyyyMMddTHHmm" in the local time zone.
    static std::string getDateInFormatNEW(std::time_t date);
    // Moves the window so that it is centred over the parent, and shows it.
    static void setWindow(platform::ui::Window* window, platform::ui::Window* inCenterOfWindow);
    // Entries in order, each a number or a text.
    using JSONValue = std::variant<double, std::string>;
    using JSONDictionary = std::vector<std::pair<std::string, JSONValue>>;
    // The entries as a JSON object: texts quoted and escaped, numbers as
    // they read (not-a-number and infinities as null). Texts pass as UTF-8;
    // a byte that is not part of a well-formed sequence becomes \ufffd.
    static std::string getJSONFromDict(const JSONDictionary& dict);

    // A filter the object carries from its start; no operation sets or
    // reads it, so it stays none.
    platform::filters::FilterRef filter;

private:
    Utils() = default;
};

}  // namespace engine
