#include "source/editor/fx/CFXSmallEqEditor.h"

#include "source/fx/effects/CFXMasterEQ.h"

namespace Merra {

CFXSmallEqEditor::CFXSmallEqEditor(CFXMasterEQ* effect) : CFXGenericEditor(effect) {}

void CFXSmallEqEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

void CFXSmallEqEditor::notifyDisplay() { record("notifyDisplay"); }

}  // namespace Merra
