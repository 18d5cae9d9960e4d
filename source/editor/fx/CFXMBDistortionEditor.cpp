#include "source/editor/fx/CFXMBDistortionEditor.h"

#include "source/fx/effects/CFXMBDistortion.h"

namespace Merra {

CFXMBDistortionEditor::CFXMBDistortionEditor(CFXMBDistortion* effect) : CFXGenericEditor(effect) {}

void CFXMBDistortionEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
