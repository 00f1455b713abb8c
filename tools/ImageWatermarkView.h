#pragma once
// The overlay-shape tool: one shape picture over the preview that the user
// moves, turns, sizes and tints. From it the tool makes two pictures of its
// own size for the editing screen: the shape mask (opaque white, the turned
// shape drawn in at its place) and the overlay picture (the tint where the
// mask is white, clear where it is black).
//
// Its parts (container, shape view, marks, live picture) and its panel
// controls are outlets connected by the interface file; the panel's
// controls send their actions here. The tool accepts first responder: a
// press on it takes the keys from the panel's number fields. y up, the
// tool's own points.
//
// Threads: every update refreshes the record at once; the mask and the
// overlay are drawn on the global queue and handed back on the main queue,
// and only the newest update's pictures are reported. While the shape is
// dragged no pictures are drawn at all: the live picture lays a cached
// tinted piece of the shape at the container's place.

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/AddOverlayObject.h"
#include "platform/Image.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "tools/TransformMode.h"

namespace tools {

class ImageWatermarkLivePicture;

// Each message has a do-nothing default; the delegate answers what it needs.
class ImageWatermarkViewDelegate {
public:
    virtual ~ImageWatermarkViewDelegate() = default;
    // A move drag is under way (every drag step).
    virtual void startDragging() {}
    // No move drag is under way (every other update and every release).
    virtual void endDragging() {}
    virtual void btnCrossClickedOnImageWatermarkView() {}
    // The shape's body was clicked without a drag.
    virtual void singleClickOnImageWatermarkView() {}
    // The settings changed outside a drag: the record with the shape mask
    // and the overlay picture, both of the tool's size.
    virtual void overlayViewUpdated(const engine::AddOverlayObject& record, const platform::ImageRef& mask,
                                    const platform::ImageRef& overlay) {
        (void)record, (void)mask, (void)overlay;
    }
};

float RadiansToDegrees(float radians);

class ImageWatermarkView : public platform::ui::View, public platform::ui::TextFieldDelegate {
public:
    static constexpr double kShapeInset = 20;       // the shape's margin inside its container
    static constexpr double kTypedValueDelay = 0.4;  // seconds before a typed value applies

    // What one render of the two pictures needs, taken on the main thread.
    struct RenderInput {
        platform::Size size;          // the tool's size
        platform::ImageRef shape;     // the shape picture (the task's own)
        platform::Rect rect;          // the shape's rect: the container inset by kShapeInset
        float rotateAngle = 0;        // degrees counter-clockwise
        platform::Color tint;         // alpha = tint strength / 255
    };
    struct Pictures {
        platform::ImageRef mask, overlay;
    };

    explicit ImageWatermarkView(const platform::Rect& frame = {});
    ~ImageWatermarkView() override;

    // Loads the record: the sliders, the well, the shape picture named by
    // its imgName and the container's place; then sizes and turns the box
    // and reports once.
    void initSetupWithObject(const engine::AddOverlayObject& object);

    // The update routine; `dragging`: a move drag is under way. `kept`: the
    // record's place, kept instead of the box's (a record laid again).
    void callDelegateToUpdateValuesISDragging(bool dragging, std::optional<platform::Rect> kept = std::nullopt);

    // Actions of the interface file.
    void handleSliderRotationAngle(platform::ui::Object* sender);
    void handleSliderSize(platform::ui::Object* sender);
    void handleSliderAlpha(platform::ui::Object* sender);
    void colorPickerColorWellChanged(platform::ui::Object* sender);
    void btnResetTapped(platform::ui::Object* sender);
    void btnCloseOnImageContainerTapped(platform::ui::Object* sender);
    // Re-sizes the container to the size slider's percent of the smaller
    // side (100 counts as 99), kept on its centre.
    void changeImageSize();
    // Turns the shape picture to the angle slider's value.
    void turnImage();

    // Typed values: each change applies 0.4 s later, clamped to the slider.
    void controlTextDidChange(const platform::ui::Notification& notification) override;
    void changeSliderValuesAfterTextEdit(const platform::ui::Notification& notification);
    // Applies the typed values still waiting, now; their delays then find nothing to do.
    void applyTypedValues();

    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    void resetCursorRects() override;

    // ---- Drawing (ImageWatermarkViewDrawing.cpp); safe on any thread but
    // the member forms, which read rotateAngle.

    // The background with the shape drawn in, turned by rotateAngle, into
    // the largest square of `rect`.
    platform::ImageRef addImageToBackgroundImage(const platform::ImageRef& background,
                                                 const platform::ImageRef& upimage, const platform::Rect& rect);
    static platform::ImageRef drawShape(const platform::ImageRef& background, const platform::ImageRef& upimage,
                                        const platform::Rect& rect, float rotateAngle);
    // The bounding box of a box of the size turned by the angle (degrees),
    // centred on the box: origin zero or negative.
    static platform::Rect getRotatedRectForImageByDegrees(double degrees, platform::Size boundSize);
    // The image turned by the angle (degrees, counter-clockwise for a
    // positive angle) about its centre onto a clear picture of boundSize.
    static platform::ImageRef rotateImageWithangle(double angle, const platform::ImageRef& image,
                                                   platform::Size boundSize);
    // The mask and the overlay of one render.
    static Pictures renderPictures(const RenderInput& input);
    // The turned shape alone on a clear picture of the tool's size.
    platform::ImageRef getRotatedImage(const platform::ImageRef& image, const platform::Rect& rect);
    // Every pixel with some alpha opaque black, every other opaque white.
    static platform::ImageRef changeNonWhiteColorToBlack(const platform::ImageRef& image);
    static platform::ImageRef inverseColoredImage(const platform::ImageRef& image);

    // ---- State

    // The settings as last refreshed; none before the first load.
    const std::optional<engine::AddOverlayObject>& overlayObj() const { return overlayObj_; }
    float rotateAngle() const { return rotateAngle_; }
    void setRotateAngle(float degrees) { rotateAngle_ = degrees; }
    int64_t tagTransformMode() const { return tagTransformMode_; }
    bool ismouseDragged() const { return ismouseDragged_; }
    platform::Point lastDragLocation() const { return lastDragLocation_; }
    ImageWatermarkViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(ImageWatermarkViewDelegate* delegate) { delegate_ = delegate; }

    // The container's rect as the update routine reads it: its frame's size
    // about the centre marker.
    platform::Rect containerRect() const;
    // Renders queued so far, and the number of the newest (the one whose
    // pictures may still be reported).
    uint64_t renderRequests() const { return renderRequests_; }
    uint64_t currentUpdate() const { return currentUpdate_; }

    // ---- Outlets (null until connected)

    platform::ui::View* vwImageContainer() const { return vwImageContainer_; }
    platform::ui::ImageView* imageView() const { return imageView_; }
    platform::ui::ImageView* bgimageView() const { return bgimageView_; }
    platform::ui::View* btnCenter() const { return btnCenter_; }
    platform::ui::View* btnBackground() const { return btnBackground_; }
    platform::ui::View* btnScale() const { return btnScale_; }
    platform::ui::View* btnRotate() const { return btnRotate_; }
    platform::ui::View* btnCross() const { return btnCross_; }
    platform::ui::Slider* sliderRotateAngle() const { return sliderRotateAngle_; }
    platform::ui::Slider* sliderSizeImage() const { return sliderSizeImage_; }
    platform::ui::Slider* sliderAlpha() const { return sliderAlpha_; }
    platform::ui::TextField* txtRotateAngle() const { return txtRotateAngle_; }
    platform::ui::TextField* txtSizeImage() const { return txtSizeImage_; }
    platform::ui::TextField* txtAlpha() const { return txtAlpha_; }
    platform::ui::ColorWell* bgColorWell() const { return bgColorWell_; }

    // The outlets above by name, and "delegate".
    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;

private:
    platform::Point centerPoint() const;
    platform::Color tintColor() const;
    void writeField(platform::ui::TextField* field, const platform::ui::Slider* slider);
    // The live picture: the tint everywhere but the shape's piece, laid at
    // the shape's place; the piece is made again only when it changes.
    void showLivePicture(const platform::Rect& rect);
    void queueRender(const platform::Rect& rect, uint64_t update);
    // Each corner mark (scale, rotate, close) keeps its size as laid, but at
    // most a third of the box's side, in its corner: the middle third of a
    // small box, its centre among it, stays the body's.
    void layMarks();

    std::optional<engine::AddOverlayObject> overlayObj_;
    float rotateAngle_ = 0;
    int64_t tagTransformMode_ = TransformModeNone;
    bool ismouseDragged_ = false;
    platform::Point lastDragLocation_;
    ImageWatermarkViewDelegate* delegate_ = nullptr;
    uint64_t currentUpdate_ = 0, renderRequests_ = 0;
    struct TypedValue {
        platform::ui::Notification notification;
        bool applied = false;
    };
    std::vector<std::shared_ptr<TypedValue>> typedValues_;  // waiting for their delay

    struct PieceKey {
        const platform::Image* shape = nullptr;
        platform::Size shapeSize;
        double side = 0;
        float angle = 0;
        platform::Color tint;
        bool operator==(const PieceKey&) const = default;
    };
    std::optional<PieceKey> pieceKey_;
    platform::ImageRef piece_;

    QPointer<platform::ui::View> vwImageContainer_;
    QPointer<platform::ui::ImageView> imageView_, bgimageView_;
    QPointer<platform::ui::View> btnCenter_, btnBackground_, btnScale_, btnRotate_, btnCross_;
    QPointer<platform::ui::Slider> sliderRotateAngle_, sliderSizeImage_, sliderAlpha_;
    QPointer<platform::ui::TextField> txtRotateAngle_, txtSizeImage_, txtAlpha_;
    QPointer<platform::ui::ColorWell> bgColorWell_;
    // The marks' sizes as the interface file laid them; empty until read.
    platform::Size scaleSize_, rotateSize_, crossSize_;
};

}  // namespace tools
