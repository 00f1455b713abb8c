/*
 * Turns an Alert into a QMessageBox and the button clicked back into a result code. The box and
 * its buttons are made in one place, in the order of the titles, and that same order later gives
 * the result. The modal path waits for the box and reads the result directly, while the sheet path
 * returns at once and reads it when the box finishes.
 */
#include "platform/ui/Alert.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

QMessageBox* makeBox(const Alert& alert, QWidget* parent, std::vector<QAbstractButton*>& buttons) {
    auto* box = new QMessageBox(parent);
    box->setText(QString::fromStdString(alert.messageText));
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    box->setIcon(alert.alertStyle == AlertStyle::Critical      ? QMessageBox::Critical
                 : alert.alertStyle == AlertStyle::Warning     ? QMessageBox::Warning
                                                               : QMessageBox::Information);
    std::vector<std::string> titles = alert.buttons();
    // Only the local copy gets the "OK", so the alert itself stays unchanged. It also keeps the
    // button list from being empty, which resultOf() relies on for its fallback.
    if (titles.empty()) titles.push_back("OK");
    for (size_t i = 0; i < titles.size(); ++i) {
        QPushButton* b = box->addButton(QString::fromStdString(titles[i]),
                                        i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.push_back(b);
        if (i == 0) box->setDefaultButton(b);
    }
    return box;
}

int resultOf(const QMessageBox* box, const std::vector<QAbstractButton*>& buttons) {
    // With three buttons, a click on the second gives 1000 + 1 = 1001, and no match gives 1000 + 3
    // - 1 = 1002.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box->clickedButton() == buttons[i]) return AlertFirstButtonReturn + int(i);
    // Escape or closing the alert: the last button, as a cancel would be.
    return AlertFirstButtonReturn + int(buttons.size()) - 1;
}

}  // namespace

int Alert::runModal() const {
    std::vector<QAbstractButton*> buttons;
    std::unique_ptr<QMessageBox> box(makeBox(*this, nullptr, buttons));
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    return resultOf(box.get(), buttons);
}

void Alert::beginSheetModalForWindow(Window* window, std::function<void(int)> completion) const {
    if (!window) {
        int result = runModal();
        if (completion) completion(result);
        return;
    }
    // Shared with the handler below, because this method returns before the box finishes and a
    // local list would be gone by then.
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    QMessageBox* box = makeBox(*this, window, *buttons);
    box->setWindowModality(Qt::WindowModal);
    // Nothing here keeps the box after open(), so it deletes itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion] {
        if (completion) completion(resultOf(box, *buttons));
    });
    box->open();
}

}  // namespace platform::ui
