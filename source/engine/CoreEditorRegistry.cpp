/*
 * Holds two process-wide maker pointers that install sets and the create functions call, returning
 * null while none is set.
 */
#include "source/engine/CoreEditorRegistry.h"

#include <atomic>

namespace CoreEditorRegistry {
namespace {

// Atomic: a host may make its cores on any thread.
std::atomic<EditorMaker> editorMaker{nullptr};
std::atomic<UndoRecorderMaker> undoRecorderMaker{nullptr};

}  // namespace

void install(EditorMaker makeEditor, UndoRecorderMaker makeUndoRecorder)
{
    editorMaker.store(makeEditor);
    undoRecorderMaker.store(makeUndoRecorder);
}

IEditorServices* createEditor(CQuorvel& core)
{
    // Loaded once, so the null test and the call use the same pointer even if install runs in
    // between.
    const EditorMaker make = editorMaker.load();
    return make ? make(core) : nullptr;
}

IUndoRecorder* createUndoRecorder(CQuorvel& core, IEditorServices* editor)
{
    const UndoRecorderMaker make = undoRecorderMaker.load();
    return make ? make(core, editor) : nullptr;
}

}  // namespace CoreEditorRegistry
