#pragma once
// The overlay-shape tool's live picture. Outside a drag it shows the
// overlay picture it is given; while the shape moves it lays the tint over
// its whole bounds except one square, where a ready piece (the tinted
// picture of the shape alone) is drawn, so following the pointer costs a
// redraw and no new pictures.

#include <optional>

#include "platform/ui/ImageView.h"

namespace tools {

class ImageWatermarkLivePicture : public platform::ui::ImageView {
public:
    explicit ImageWatermarkLivePicture(const platform::Rect& frame = {});

    // The tint everywhere but `place` (the view's points, snapped to whole
    // points), the piece drawn into it.
    void showPiece(const platform::ImageRef& piece, const platform::Rect& place, const platform::Color& tint);
    // Back to the plain picture.
    void showPicture(const platform::ImageRef& picture);
    bool isShowingPiece() const { return veil_.has_value(); }
    // Where the piece goes while it is shown.
    platform::Rect piecePlace() const { return veil_ ? veil_->place : platform::Rect(); }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    struct Veil {
        platform::ImageRef piece;
        platform::Rect place;
        platform::Color tint;
    };
    std::optional<Veil> veil_;
};

}  // namespace tools
