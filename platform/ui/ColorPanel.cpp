/*
 * Wraps one Qt colour dialog, made when first needed, and passes its colour changes to a single
 * handler. Settings made before the dialog exists are kept in members and applied when it is
 * built.
 */
#include "platform/ui/ColorPanel.h"

#include <QColorDialog>

#include "platform/QtBridge.h"

namespace platform::ui {

ColorPanel& ColorPanel::sharedColorPanel() {
    // Never deleted, so the dialog is not torn down during static destruction, after the
    // application object has gone.
    static ColorPanel* panel = new ColorPanel();
    return *panel;
}

QColorDialog* ColorPanel::dialog() {
    if (!dialog_) {
        dialog_ = std::make_unique<QColorDialog>();
        dialog_->setOption(QColorDialog::NoButtons);
        dialog_->setOption(QColorDialog::DontUseNativeDialog);
        dialog_->setOption(QColorDialog::ShowAlphaChannel, showsAlpha_);
        QObject::connect(dialog_.get(), &QColorDialog::currentColorChanged, [this](const QColor& c) {
            if (!settingColor_ && changeHandler_) changeHandler_(fromQt(c));
        });
    }
    return dialog_.get();
}

void ColorPanel::setShowsAlpha(bool shows) {
    showsAlpha_ = shows;
    if (dialog_) dialog_->setOption(QColorDialog::ShowAlphaChannel, shows);
}

Color ColorPanel::color() const { return dialog_ ? fromQt(dialog_->currentColor()) : Color::white(); }

void ColorPanel::setColor(const Color& color) {
    // Qt emits currentColorChanged from within setCurrentColor; the flag keeps that change from
    // reaching the handler as a user's pick.
    settingColor_ = true;
    dialog()->setCurrentColor(toQt(color));
    settingColor_ = false;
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
