#pragma once

class CQuorvel;
class IEditorServices;
class IUndoRecorder;

// Who makes a core's editor and undo recorder: the editor layer installs its makers once at
// start-up, before any core is made, so that the core knows no editor class. Without them (a
// headless render) a core has no editor and records no undo steps.
namespace CoreEditorRegistry {

using EditorMaker = IEditorServices* (*)(CQuorvel& core);
// The editor is the core's, made just before; may be null.
using UndoRecorderMaker = IUndoRecorder* (*)(CQuorvel& core, IEditorServices* editor);

// A second install replaces the first; null makers remove them.
void install(EditorMaker editorMaker, UndoRecorderMaker undoRecorderMaker);
// New objects for the caller to own; null when no maker is installed.
IEditorServices* createEditor(CQuorvel& core);
IUndoRecorder* createUndoRecorder(CQuorvel& core, IEditorServices* editor);

}  // namespace CoreEditorRegistry
