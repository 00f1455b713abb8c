// The render loop: the mask road of each mode, the preview render, the
// progress bar with its time estimate.
//
// Every background request captures what it needs on the main thread when
// it is made and publishes on the main thread; requests are numbered, at
// most one of each kind runs and one waits, and a result older than the
// one on screen is dropped, so the preview always ends on the newest
// settings while the main thread never waits on a render.

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "engine/ApplicationState.h"
#include "engine/FocusComposition.h"
#include "engine/ImageProcessing.h"
#include "Algorithms/FaceBlurManager.h"
#include "Algorithms/GrabCut/GrabCutManager.h"
#include "engine/NSImageBitmapRep.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/GraphicsContext.h"
#include "resources/ImageResources.h"
#include "screen/MainScreenViewController.h"
#include "tools/FocusMasks.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

// ---- The mask road of each mode: one function per mode, drawn from the
// captured inputs alone.

// Modes that make no mask of their own: the border mode takes its mask from
// Auto Focus, the overlay from its tool; the others have none.
MaskProducts noMask(const MaskInputs&) { return {}; }

// Modes 1 and 11: the painting canvas's read-back (yellow strokes on clear)
// made a mask: painted areas black (in focus), the rest white. Mode 11
// keeps the highlight even when the read-back is empty; mode 1 changes
// nothing then.
MaskProducts paintingConverted(const MaskInputs& in) {
    MaskProducts p;
    const ImageRef& painted = in.painting;
    const bool empty = !painted || painted->size().width < 1;
    if (in.toolType == ToolTypeCustomErase) p.maskImageGreen = painted;
    if (empty) return p;
    p.maskImageGreen = painted;
    ImageRef mask = MainScreenViewController::addBackgroundToImage(painted, Color::black());
    mask = engine::NSImageBitmapRep::replaceColor(mask, Color(1, 1, 0, 1), Color::white());
    mask = engine::ImageProcessing::sharedInstance().invertColoredImage(mask);
    if (!mask) return p;
    if (mask->size().width != painted->size().width)
        mask = engine::Utils::sharedUtils().scaleImage(mask, painted->size());
    p.maskImage = mask;
    if (in.toolType == ToolTypeCustom) p.maskImageWithCustomPaint = mask;
    p.maskGreenImageWithCustomPaint = painted;
    return p;
}

// Mode 12: GrabCut inside the auto rectangle; a rectangle under 20 points a
// side changes nothing. The rectangle is kept y up, as every tool shape is;
// only GrabCut takes it turned to a top-left origin.
MaskProducts grabCutInAutoRect(const MaskInputs& in) {
    MaskProducts p;
    const Rect r = in.geometry.autoRect;
    if (r.width() < 20 || r.height() < 20 || !in.grabcut || !in.preview || in.geometry.size.isEmpty()) return p;
    p.autoFindRect = engine::Utils::sharedUtils().convertedRectToPercentBase(r, in.geometry.size);
    const Rect topLeft(r.x(), in.geometry.size.height - r.y() - r.height(), r.width(), r.height());
    // The rectangle is in the host's points; the preview may have another pixel size.
    const Size preview = in.preview->size();
    const double sx = preview.width / in.geometry.size.width, sy = preview.height / in.geometry.size.height;
    const Rect bound(topLeft.x() * sx, topLeft.y() * sy, topLeft.width() * sx, topLeft.height() * sy);
    ImageRef mask = in.grabcut->doGrabCut(in.preview->copy(), bound, 5);
    if (!mask) return p;
    p.maskImageGreen = in.grabcut->blackMaskImage();
    p.maskImage = mask;
    return p;
}

// Mode 10: the faces of the preview in focus.
MaskProducts faceMasks(const MaskInputs& in) {
    MaskProducts p;
    if (!in.faces || !in.preview) return p;
    p.maskImage = in.faces->faceDetectedImage(in.preview);
    p.maskImageGreen = in.faces->greenMaskImage(in.preview->size());
    return p;
}

MaskProducts ovalMask(const MaskInputs& in) {
    MaskProducts p;
    p.maskImage = tools::FocusMasks::maskImageWithOval(in.geometry);
    p.maskImageGreen = tools::FocusMasks::greenMaskImageWithOval(in.geometry);
    p.maskImageInverted = tools::FocusMasks::invertedMaskImage(in.geometry);
    return p;
}

MaskProducts bandMask(const MaskInputs& in) {
    MaskProducts p;
    p.maskImage = tools::FocusMasks::maskImageWithLineRect(in.geometry);
    p.maskImageGreen = tools::FocusMasks::greenMaskImageWithLineRect(in.geometry);
    return p;
}

using MaskRoad = MaskProducts (*)(const MaskInputs&);

MaskRoad maskRoadForMode(int32_t mode) {
    switch (mode) {
        case ToolTypeCustom:
        case ToolTypeCustomErase: return paintingConverted;
        case ToolTypeCircular: return ovalMask;
        case ToolTypeHorizontal:
        case ToolTypeVertical: return bandMask;
        case ToolTypeFace: return faceMasks;
        case ToolTypeAutoRect: return grabCutInAutoRect;
        default: return noMask;
    }
}

// The picture the preview road is timed on when the program has none of
// its own: a gradient with bands of detail, so the chains do real work.
ImageRef generatedTestImage() {
    QImage bitmap(600, 400, Image::kFormat);
    QPainter painter(&bitmap);
    QLinearGradient ramp(0, 0, 600, 400);
    ramp.setColorAt(0, QColor(40, 90, 160));
    ramp.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(bitmap.rect(), ramp);
    for (int x = 0; x < 600; x += 12) painter.fillRect(x, 0, 4, 400, QColor(255, 255, 255, 60));
    painter.end();
    return Image::fromQImage(bitmap);
}

}  // namespace

MaskProducts MainScreenViewController::processPreviewImageSelectedOption(const MaskInputs& inputs) {
    return maskRoadForMode(inputs.toolType)(inputs);
}

MaskInputs MainScreenViewController::maskInputsNow() const {
    MaskInputs in;
    in.toolType = state_.toolType;
    in.preview = state_.resizedInputImage;
    if (const tools::TouchDrawView* host = outlets_.touchDrawView) in.geometry = host->geometrySnapshot();
    if ((in.toolType == ToolTypeCustom || in.toolType == ToolTypeCustomErase) && outlets_.paintView)
        in.painting = outlets_.paintView->snapshot();
    if (in.toolType == ToolTypeFace) in.faces = state_.faceBlurMgr;
    if (in.toolType == ToolTypeAutoRect) in.grabcut = state_.grabcut;
    return in;
}

std::optional<ImageRef> MainScreenViewController::shapeMaskDrawnNow() const {
    const int32_t mode = state_.toolType;
    if (mode != ToolTypeCircular && mode != ToolTypeHorizontal && mode != ToolTypeVertical) return std::nullopt;
    if (!outlets_.touchDrawView || !state_.resizedInputImage) return std::nullopt;
    const std::optional<ImageRef> mask = processPreviewImageSelectedOption(maskInputsNow()).maskImage;
    return mask && *mask ? mask : std::nullopt;
}

void MainScreenViewController::btnProcessTapped(Object*) {
    const MaskInputs in = maskInputsNow();
    const bool shapeMode =
        in.toolType == ToolTypeCircular || in.toolType == ToolTypeHorizontal || in.toolType == ToolTypeVertical;
    ShapeMaskKey key;
    if (shapeMode) {
        const tools::ToolGeometry& g = in.geometry;
        key = ShapeMaskKey{in.toolType, in.preview, nullptr, g.size, g.currentState, g.ovalRect, g.lineOuter,
                           g.lineInner};
        key.mask = state_.maskImage;
        // The shape has not moved since its mask was drawn: only the settings changed.
        if (key.mask && key == shapeMaskKey_ && !maskRequests_.isBusy()) {
            applyCustomEnhanceFilterOnPreviewImage();
            return;
        }
    }
    maskRequests_.setIdleHandler([this] { workAnswered(); });
    maskRequests_.submit([this, in, key, shapeMode]() -> std::function<void()> {
        MaskProducts made = processPreviewImageSelectedOption(in);
        return [this, in, made, key, shapeMode]() mutable {
            MainScreenState& s = state_;
            // A mask of a mode or a preview that is no longer current is dropped.
            if (s.toolType != in.toolType || s.resizedInputImage != in.preview) return;
            if (shapeMode && made.maskImage && *made.maskImage) {
                key.mask = *made.maskImage;
                shapeMaskKey_ = key;
            }
            if (made.maskImage) s.maskImage = *made.maskImage;
            if (made.maskImageGreen) s.maskImageGreen = *made.maskImageGreen;
            if (made.maskImageInverted) s.maskImageInverted = *made.maskImageInverted;
            if (made.maskImageWithCustomPaint) s.maskImageWithCustomPaint = *made.maskImageWithCustomPaint;
            if (made.maskGreenImageWithCustomPaint)
                s.maskGreenImageWithCustomPaint = *made.maskGreenImageWithCustomPaint;
            if (made.autoFindRect) s.autoFindRect = *made.autoFindRect;
            applyCustomEnhanceFilterOnPreviewImage();
        };
    });
}

void MainScreenViewController::setPreviewRenderer(PreviewRenderer renderer) {
    previewRenderer_ = renderer ? std::make_shared<PreviewRenderer>(std::move(renderer)) : nullptr;
}

void MainScreenViewController::setPreviewShownHandler(std::function<void(uint64_t, const ImageRef&)> handler) {
    previewShown_ = std::move(handler);
}

void MainScreenViewController::applyCustomEnhanceFilterOnPreviewImage() {
    MainScreenState& s = state_;
    s.lastExportedImage = nullptr;
    const engine::CoreFilterObject snapshot = createPresetObjectFromSettingWithTitle("");
    if (!s.resizedInputImage || (!s.maskImage && !s.overlayImage)) {
        // The bar of a render or an export still running is theirs to complete.
        if (!renderRequests_.isBusy() && !exportRunning_) showProgressBarCompleted();
        updateCurrentCoreFilterObject(snapshot);
        return;
    }
    if (!s.isAutofindFilterApplied)
        setupAndShowProgressBarViewForCurrentImage();
    else
        s.isRunningAlgorithm = true;
    updateCurrentCoreFilterObject(snapshot);

    PreviewRenderInputs in;
    in.number = renderRequests_.lastRequested() + 1;
    in.preview = s.resizedInputImage;
    in.mask = s.maskImage;
    in.snapshot = snapshot;
    if (s.toolType == ToolTypeOverlay) in.overlay = s.overlayImage;
    std::shared_ptr<PreviewRenderer> renderer = previewRenderer_;
    renderRequests_.setIdleHandler([this] { previewRenderAnswered(); });
    renderRequests_.submit([this, in, renderer]() -> std::function<void()> {
        ImageRef out = renderer ? (*renderer)(in) : engine::composePreviewImage(in.preview, in.mask, in.snapshot, in.overlay);
        if (!out) return {};
        return [this, number = in.number, preview = in.preview, mask = in.mask, out] {
            // A render of a preview since rebuilt (another mode, a new size or
            // image), or of a mask since replaced or dropped, would cover it.
            if (state_.resizedInputImage != preview || state_.maskImage != mask) return;
            tools::ImageWatermarkView* overlay = outlets_.imageWatermarkView;
            // While the shape is dragged the tool's live picture shows it under
            // the pointer; a render of its place before the drag would cover it.
            if (overlay && state_.toolType == ToolTypeOverlay && overlay->ismouseDragged()) return;
            if (outlets_.imgvwAfterBokesh) outlets_.imgvwAfterBokesh->setImage(out);
            // The overlay tool's live picture stood in for the render until now.
            if (overlay && overlay->bgimageView()) overlay->bgimageView()->setHidden(true);
            if (previewShown_) previewShown_(number, out);
        };
    });
}

// The last outstanding render has answered. The flag and the bar stay
// with an export or an Auto Focus run that goes on.
void MainScreenViewController::previewRenderAnswered() {
    if (exportRunning_ || autoFocusRequests_.isBusy()) return;
    state_.isRunningAlgorithm = false;
    showProgressBarCompleted();
    workAnswered();
}

ImageRef MainScreenViewController::addBackgroundToImage(const ImageRef& image, const Color& color) {
    if (!image) return nullptr;
    return Image::makeByDrawing(image->size(), [&](GraphicsContext& context) {
        context.setFillColor(color);
        context.fillRect(Rect(Point(), image->size()));
        context.drawImage(*image, Rect(Point(), image->size()));
    });
}

// ---- The progress bar

int64_t MainScreenViewController::calculatePixelPerSecondProcessed() {
    return timePixelRate(createPresetObjectFromSettingWithTitle(""), state_.isExportingPhoto, 0);
}

int64_t MainScreenViewController::timePixelRate(const engine::CoreFilterObject& settings, bool exportRoad,
                                                double maxPixels) {
    ImageRef picture = resources::imageNamed("testImage.png");
    if (!picture || picture->size().isEmpty()) picture = generatedTestImage();
    const Size size = picture->size();
    // Half of it in focus, so both chains and the blend are timed.
    ImageRef mask = Image::makeByDrawing(size, [&](GraphicsContext& context) {
        context.setFillColor(Color::white());
        context.fillRect(Rect(Point(), size));
        context.setFillColor(Color::black());
        context.fillRect(Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 2));
    });
    // An export runs the full-size road, whose blur grows with the picture,
    // so it is timed on that road at three times the preview's size; never
    // on more pixels than the picture whose time it estimates, and never on
    // so few that the timing is mostly overhead.
    double scale = exportRoad ? 3 : 1;
    if (maxPixels > 0) scale = std::clamp(std::sqrt(maxPixels / (size.width * size.height)), 1.0 / 3, scale);
    const Size timedSize(std::floor(size.width * scale), std::floor(size.height * scale));
    ImageRef timed = picture;
    if (timedSize != size) {
        timed = Image::makeByDrawing(timedSize, [&](GraphicsContext& context) {
            context.drawImage(*picture, Rect(Point(), timedSize));
        });
        if (!timed) return 0;
    }
    QElapsedTimer clock;
    clock.start();
    ImageRef out = exportRoad ? engine::composeFullSizeImage(timed, mask, settings)
                              : engine::composePreviewImage(timed, mask, settings);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // A failed render or an interval too short to measure tells nothing.
    if (!out || !(seconds > 1e-4)) return 0;
    const double rate = std::floor(timedSize.width * timedSize.height) / seconds;
    return rate >= 1 && rate < 9e18 ? int64_t(rate) : 0;
}

double MainScreenViewController::progressEstimate(double pixels, int64_t rate, bool exporting) {
    if (rate <= 0 || !(pixels > 0)) return 0;
    // Whole seconds; an export also reads and writes the file.
    const int64_t q = int64_t(std::min(pixels, 9e18)) / rate;
    if (exporting) return q == 0 ? 3 : double(q) + 2;
    return q == 0 ? 1 : double(q);
}

// Every request starts the bar again from nothing with its own estimate.
// The rate is timed on the pool, never here: an export's task times it
// before it starts, a preview's first estimate waits for one timing.
void MainScreenViewController::setupAndShowProgressBarViewForCurrentImage() {
    MainScreenState& s = state_;
    engine::ApplicationState& app = engine::ApplicationState::shared();
    s.isRunningAlgorithm = true;
    // While an export runs the bar is the export's.
    if (exportRunning_ && !s.isExportingPhoto) return;
    const bool exporting = s.isExportingPhoto;
    double pixels = 0;
    if (exporting) {
        if (auto file = app.selectedImageFile()) pixels = double(file->width) * double(file->height);
    } else if (s.resizedInputImage) {
        pixels = std::floor(s.resizedInputImage->size().width * s.resizedInputImage->size().height);
    }
    progressHide_.cancel();
    stopProgressTimer();
    s.progressTimeCounter = 0;
    s.estimatedProgressCompletionTime = 0;
    progressPixels_ = pixels;
    progressForExport_ = exporting;
    const uint64_t display = ++progressDisplay_;
    if (controls::AYProgressIndicator* bar = outlets_.progressBar) bar->setDoubleValue(0);
    if (exporting) {
        exportProgressDisplay_ = display;
    } else if (app.pixelsProcessRate() > 0) {
        startProgressEstimate(app.pixelsProcessRate());
    } else if (!rateTiming_) {
        rateTiming_ = true;
        const engine::CoreFilterObject settings = createPresetObjectFromSettingWithTitle("");
        std::weak_ptr<int> alive = alive_;
        dispatch::globalQueue().async([this, alive, settings, pixels] {
            const int64_t rate = timePixelRate(settings, false, pixels);
            dispatch::mainQueue().async([this, alive, rate] {
                if (alive.expired()) return;
                rateTiming_ = false;
                pixelRateMeasured(progressDisplay_, rate, false);
            });
        });
    }
    // Quick renders finish before the bar would be seen, so it shows only
    // for one still running after half a second.
    controls::AYProgressIndicator* bar = outlets_.progressBar;
    if (bar && bar->isHidden() && !progressShow_.isPending())
        progressShow_.schedule(0.5, [this] {
            if (state_.isRunningAlgorithm && outlets_.progressBar) outlets_.progressBar->setHidden(false);
        });
}

// A timing has come back: it is the rate from now on, and the display it
// was made for (if still the one running) gets its estimate.
void MainScreenViewController::pixelRateMeasured(uint64_t display, int64_t rate, bool forExport) {
    engine::ApplicationState& app = engine::ApplicationState::shared();
    if (rate > 0) app.setPixelsProcessRate(rate);
    if (display != progressDisplay_ || progressForExport_ != forExport || !state_.isRunningAlgorithm) return;
    startProgressEstimate(app.pixelsProcessRate());
}

void MainScreenViewController::startProgressEstimate(int64_t rate) {
    MainScreenState& s = state_;
    const double estimate = progressEstimate(progressPixels_, rate, progressForExport_);
    // No rate, no estimate: the bar stays empty rather than show a wrong one.
    if (estimate <= 0) return;
    s.estimatedProgressCompletionTime = estimate;
    if (controls::AYProgressIndicator* bar = outlets_.progressBar) {
        bar->setMaxValue(estimate);
        bar->setDoubleValue(s.progressTimeCounter);
    }
    startProgressTimer(estimate / 50);
}

void MainScreenViewController::startProgressTimer(double interval) {
    std::weak_ptr<int> alive = alive_;
    // A repeating tick: each one arms the next unless the timer was stopped.
    // Only progressTick_ owns it; the tick refers to itself weakly.
    auto tick = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = tick;
    *tick = [this, alive, interval, self] {
        if (alive.expired()) return;
        state_.progressTimer = dispatch::performAfterDelay(interval, [this, alive, self] {
            auto next = self.lock();
            if (alive.expired() || !next) return;
            updateProgress();
            if (state_.progressTimer) (*next)();
        });
    };
    progressTick_ = tick;
    (*tick)();
}

void MainScreenViewController::stopProgressTimer() {
    if (state_.progressTimer) state_.progressTimer->cancel();
    state_.progressTimer = nullptr;
    progressTick_ = nullptr;
}

void MainScreenViewController::updateProgress() {
    MainScreenState& s = state_;
    controls::AYProgressIndicator* bar = outlets_.progressBar;
    const double estimate = s.estimatedProgressCompletionTime;
    if (s.isRunningAlgorithm) {
        s.progressTimeCounter = std::min(s.progressTimeCounter + estimate / 50, estimate - estimate / 30);
        if (bar) bar->setDoubleValue(s.progressTimeCounter);
        return;
    }
    if (bar) bar->setDoubleValue(s.progressTimeCounter);
    if (s.progressTimeCounter >= estimate) {
        stopProgressTimer();
        if (bar) bar->setHidden(true);
    }
}

void MainScreenViewController::showProgressBarCompleted() {
    MainScreenState& s = state_;
    ++progressDisplay_;  // a timing still on its way belongs to no display now
    progressShow_.cancel();
    if (outlets_.progressBar) outlets_.progressBar->setDoubleValue(s.estimatedProgressCompletionTime);
    s.progressTimeCounter = s.estimatedProgressCompletionTime;
    progressHide_.schedule(0.3, [this] { updateProgress(); });
}

}  // namespace screen
