/*
 * Keeps two stacks of steps, with running_ deciding which one a registration joins.
 */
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

void UndoManager::undo() { runNewest(undoSteps_, Running::Undo); }
void UndoManager::redo() { runNewest(redoSteps_, Running::Redo); }

void UndoManager::runNewest(std::vector<Step>& steps, Running running) {
    if (steps.empty() || running_ != Running::Neither) return;
    // Taken off the stack before it runs, because the step may register its inverse and so change
    // these vectors. Calls to undo or redo from inside a step do nothing.
    Step step = std::move(steps.back());
    steps.pop_back();
    running_ = running;
    step();
    running_ = Running::Neither;
}

void UndoManager::removeAllActions() {
    undoSteps_.clear();
    redoSteps_.clear();
}

}  // namespace platform::ui
