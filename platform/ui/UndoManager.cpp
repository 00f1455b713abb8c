#include "platform/ui/UndoManager.h"

#include <utility>

namespace platform::ui {

void UndoManager::registerUndo(Step step) {
    if (!step) return;
    if (running_ == Running::Undo) return redoSteps_.push_back(std::move(step));
    undoSteps_.push_back(std::move(step));
    // A new change leaves nothing to redo.
    if (running_ == Running::Neither) redoSteps_.clear();
}

void UndoManager::undo() {
    if (undoSteps_.empty() || running_ != Running::Neither) return;
    Step step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    running_ = Running::Undo;
    step();
    running_ = Running::Neither;
}

void UndoManager::redo() {
    if (redoSteps_.empty() || running_ != Running::Neither) return;
    Step step = std::move(redoSteps_.back());
    redoSteps_.pop_back();
    running_ = Running::Redo;
    step();
    running_ = Running::Neither;
}

void UndoManager::removeAllActions() {
    undoSteps_.clear();
    redoSteps_.clear();
}

}  // namespace platform::ui
