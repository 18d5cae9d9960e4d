#pragma once

#include "source/presets/CUndoManager.h"

// Turns the editor's edits into steps of the core's undo history and puts them back: the editor
// layer makes it (see CoreEditorRegistry), the core owns it and hands its steps to it.
class IUndoRecorder : public IUndoAbleObject {
public:
    virtual ~IUndoRecorder() = default;
};
