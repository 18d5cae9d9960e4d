// The effects of these tests open their editors as in the plug-in, where the editor's start-up
// fills the registry before any effect asks: here it is filled before any case runs.
#include "source/editor/fx/FXEditorInstall.h"

namespace {
const bool fxEditorsInstalledFor_threads = (installFXEditors(), true);
}  // namespace
