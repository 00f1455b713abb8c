#pragma once
// Undo and redo: each registration is the step that takes one change back.
// A step registered while an undo runs is kept for redo, and one registered
// while a redo runs is kept for undo, so a step that registers its own
// inverse can be undone and redone over and over.

#include <functional>
#include <vector>

namespace platform::ui {

class UndoManager {
public:
    using Step = std::function<void()>;

    void registerUndo(Step step);
    bool canUndo() const { return !undoSteps_.empty(); }
    bool canRedo() const { return !redoSteps_.empty(); }
    // Runs the newest step; nothing when there is none.
    void undo();
    void redo();
    void removeAllActions();

private:
    enum class Running { Neither, Undo, Redo };
    void runNewest(std::vector<Step>& steps, Running running);
    std::vector<Step> undoSteps_, redoSteps_;
    Running running_ = Running::Neither;
};

}  // namespace platform::ui
