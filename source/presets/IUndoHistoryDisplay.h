#pragma once

// The view that shows the undo history (the editor's undo button), as the undo manager tells it
// that the history changed. Called with the manager's lock held, from the thread that changed
// it: the view only marks itself for its next redraw.
class IUndoHistoryDisplay {
public:
    virtual void undoHistoryChanged() = 0;

protected:
    ~IUndoHistoryDisplay() = default;
};
