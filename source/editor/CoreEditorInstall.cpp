#include "source/editor/CoreEditorInstall.h"

#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/CoreEditorServices.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreEditorRegistry.h"

namespace {

IEditorServices* makeEditor(CQuorvel& core) { return new CoreEditorServices(core); }

IUndoRecorder* makeUndoHandler(CQuorvel& core, IEditorServices* editor)
{
    return new CUndoHandler(&core, editor ? editor->getPluginEditor() : nullptr);
}

// Static libraries keep this object in every link through the linker option that names
// installCoreEditor (cmake/QuorvelTargets.cmake).
const bool coreEditorInstalled = (installCoreEditor(), true);

}  // namespace

void installCoreEditor() { CoreEditorRegistry::install(makeEditor, makeUndoHandler); }

// The core knows only the interfaces; the classes behind them are this layer's.
CQuorvelEditor* CQuorvel::getQuorvelEditor()
{
    auto* services = dynamic_cast<CoreEditorServices*>(editor_.get());
    return services ? services->getEditor() : nullptr;
}

CUndoHandler* CQuorvel::getUndoHandler() { return dynamic_cast<CUndoHandler*>(undoRecorder_.get()); }
