#pragma once
// The views the text tool makes for itself: the rendered text of a
// committed watermark, and the turned picture of the editor box.

#include <string>

#include "platform/Image.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/View.h"

namespace tools {

class TextWatermarkView;

// A committed watermark's text, drawn with its attributes (filled and
// outlined) at its opacity; it takes no clicks of its own.
class TextWatermarkLabel : public platform::ui::View {
public:
    using View::View;
    void setText(const std::string& text, const platform::TextAttributes& attributes, double alpha);
    const std::string& text() const { return text_; }
    const platform::TextAttributes& attributes() const { return attributes_; }
    double textAlpha() const { return alpha_; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    std::string text_;
    platform::TextAttributes attributes_;
    double alpha_ = 1;
};

// The editor box as a turned picture, over the box itself (which stays in
// place, unseen); its presses go to the text tool, which finds the part
// under them in the box's own frame.
class TextWatermarkTurnedBox : public platform::ui::View {
public:
    explicit TextWatermarkTurnedBox(TextWatermarkView* owner) : owner_(owner) {}
    void setPicture(platform::ImageRef picture);
    const platform::ImageRef& picture() const { return picture_; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;

private:
    bool boxShown() const;
    TextWatermarkView* owner_;
    platform::ImageRef picture_;
};

}  // namespace tools
