#include "platform/ui/Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include "platform/ui/Cursor.h"
#include "platform/ui/Screen.h"

namespace platform::ui {
namespace {

// The image behind the override cursor this module set, and that cursor's
// pixmap key, so a later shape cursor is told apart from ours.
ImageRef shownImage;
qint64 shownKey = 0;

}  // namespace

Point mouseLocation() { return Screen::fromQtGlobal(QPointF(QCursor::pos())); }

void ImageCursor::set() const {
    if (!image_ || !image_->isValid()) {
        Cursor::arrowCursor().set();
        return;
    }
    if (!qGuiApp) return;
    QPixmap pixmap = QPixmap::fromImage(image_->bitmap());
    // The pixmap may hold more pixels than the image has points.
    const double scale = image_->pixelsWide() / image_->size().width;
    pixmap.setDevicePixelRatio(scale);
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    QCursor cursor(pixmap, int(hotSpot_.x), int(hotSpot_.y));
    QGuiApplication::setOverrideCursor(cursor);
    shownImage = image_;
    shownKey = pixmap.cacheKey();
}

ImageRef ImageCursor::current() {
    const QCursor* shown = qGuiApp ? QGuiApplication::overrideCursor() : nullptr;
    if (!shown || shown->shape() != Qt::BitmapCursor || shown->pixmap().cacheKey() != shownKey) return nullptr;
    return shownImage;
}

}  // namespace platform::ui
