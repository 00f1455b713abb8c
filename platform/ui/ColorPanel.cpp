#include "platform/ui/ColorPanel.h"

#include <QColorDialog>

namespace platform::ui {

ColorPanel& ColorPanel::sharedColorPanel() {
    static ColorPanel* panel = new ColorPanel();
    return *panel;
}

QColorDialog* ColorPanel::dialog() {
    if (!dialog_) {
        dialog_ = std::make_unique<QColorDialog>();
        dialog_->setOption(QColorDialog::NoButtons);
        dialog_->setOption(QColorDialog::DontUseNativeDialog);
        dialog_->setOption(QColorDialog::ShowAlphaChannel, showsAlpha_);
    }
    return dialog_.get();
}

void ColorPanel::setShowsAlpha(bool shows) {
    showsAlpha_ = shows;
    if (dialog_) dialog_->setOption(QColorDialog::ShowAlphaChannel, shows);
}

void ColorPanel::orderFront() {
    dialog()->show();
    dialog()->raise();
}

void ColorPanel::close() {
    if (dialog_) dialog_->hide();
}

bool ColorPanel::isVisible() const { return dialog_ && dialog_->isVisible(); }

}  // namespace platform::ui
