#include "source/editor/fx/CFXDistortionEditor.h"

#include "source/fx/effects/CFXDistortion.h"

namespace Merra {

CFXDistortionEditor::CFXDistortionEditor(CFXDistortion* effect) : CFXGenericEditor(effect) {}

void CFXDistortionEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
